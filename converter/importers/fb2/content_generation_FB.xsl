<?xml version="1.0" encoding="UTF-8"?>
<!-- The whole FB2 book as one HTML file: the first body, then every body
     named "notes". -->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:fb="http://www.gribuser.ru/xml/fictionbook/2.0"
    xmlns:xlink="http://www.w3.org/1999/xlink"
    xmlns:external="http://ExternalFunction.xalan-c++.xml.apache.org"
    xmlns:epub="http://www.idpf.org/2007/ops"
    xmlns="http://www.w3.org/1999/xhtml"
    exclude-result-prefixes="fb xlink external epub">

  <xsl:import href="generic_utils_FB.xsl"/>
  <xsl:include href="tag_mapping_FB.xsl"/>

  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:param name="filename" select="''"/>
  <xsl:param name="basedir" select="''"/>
  <xsl:param name="unit_testing" select="'false'"/>

  <xsl:template match="/">
    <xsl:apply-templates select="fb:FictionBook"/>
  </xsl:template>

  <xsl:template match="fb:FictionBook">
    <html>
      <head>
        <xsl:for-each select="fb:stylesheet[@type = 'text/css']">
          <style>
            <xsl:value-of select="external:conv_to_html_css(string(.))"
                disable-output-escaping="yes"/>
          </style>
        </xsl:for-each>
        <link href="{$DEFAULT_CSS}" rel="{$CSS_REL}" type="{$CSS_TYPE}"/>
        <xsl:comment>Norvan FB2 converted file</xsl:comment>
      </head>
      <body>
        <xsl:apply-templates select="fb:body[1]"/>
        <xsl:apply-templates select="fb:body[@name = $NOTES_BODY]"/>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
