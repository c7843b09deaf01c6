<?xml version="1.0" encoding="UTF-8"?>
<!-- One XMDF text object (root text_data) as an HTML page. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

  <xsl:import href="validation_xml.xsl"/>
  <xsl:include href="configure_style.xsl"/>
  <xsl:include href="tag_mapping.xsl"/>

  <xsl:output method="xml" encoding="UTF-8" indent="no"/>

  <!-- The text object's file name, and the folder of its working files. -->
  <xsl:param name="filename" select="''"/>
  <xsl:param name="basedir" select="''"/>

  <!-- The links of this text object's flow (written by the package step). -->
  <xsl:variable name="links" select="document(concat($basedir, '/link_', $filename))/links/link"/>

  <xsl:template match="/">
    <xsl:for-each select="text_data">
      <xsl:call-template name="validate_content">
        <xsl:with-param name="file_name" select="$filename"/>
      </xsl:call-template>
    </xsl:for-each>
    <xsl:apply-templates select="text_data" mode="page"/>
  </xsl:template>

  <xsl:template match="text_data" mode="page">
    <html>
      <head><xsl:comment>Norvan XMDF converted file</xsl:comment></head>
      <xsl:choose>
        <xsl:when test="$text_centred_vertical or $centring = 'image'">
          <body>
            <xsl:if test="not($vertical)">
              <xsl:attribute name="style">-webkit-writing-mode:vertical-rl;</xsl:attribute>
            </xsl:if>
            <div>
              <xsl:attribute name="style">
                <xsl:choose>
                  <xsl:when test="$vertical">-webkit-writing-mode:vertical-rl;margin-right:auto;margin-left:auto;height:100%;</xsl:when>
                  <xsl:otherwise>-webkit-writing-mode:horizontal-tb;margin-top:auto;margin-bottom:auto;width:100%;</xsl:otherwise>
                </xsl:choose>
                <xsl:value-of select="$default_styles"/>
              </xsl:attribute>
              <div>
                <xsl:attribute name="style">
                  <xsl:choose>
                    <xsl:when test="$vertical">margin-top:5%;margin-bottom:3%;</xsl:when>
                    <xsl:otherwise>margin-left:5%;margin-right:5%;</xsl:otherwise>
                  </xsl:choose>
                </xsl:attribute>
                <xsl:choose>
                  <xsl:when test="$centring = 'image'">
                    <span style="display:block;text-align:center;">
                      <xsl:apply-templates select="text_body" mode="image"/>
                    </span>
                  </xsl:when>
                  <xsl:otherwise><xsl:apply-templates select="text_body"/></xsl:otherwise>
                </xsl:choose>
              </div>
            </div>
            <xsl:call-template name="marker_comment"/>
          </body>
        </xsl:when>
        <xsl:otherwise>
          <xsl:variable name="style">
            <xsl:if test="$vertical">-webkit-writing-mode:vertical-rl;</xsl:if>
            <xsl:value-of select="$default_styles"/>
          </xsl:variable>
          <body>
            <xsl:if test="$style != ''"><xsl:attribute name="style"><xsl:value-of select="$style"/></xsl:attribute></xsl:if>
            <xsl:apply-templates select="text_body"/>
            <xsl:call-template name="marker_comment"/>
          </body>
        </xsl:otherwise>
      </xsl:choose>
    </html>
  </xsl:template>

</xsl:stylesheet>
