<?xml version="1.0" encoding="UTF-8"?>
<!-- The element mapping of XMDF text objects to HTML: the default mode
     converts content; the mode "image" keeps only the images and anchors of
     an image-centred page. Every element that may otherwise be empty ends
     with a marker comment. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

  <xsl:import href="GenericUtils.xsl"/>

  <!-- ==== Shared by both modes ==== -->

  <xsl:template match="text()">
    <xsl:call-template name="normalize_text">
      <xsl:with-param name="text" select="."/>
    </xsl:call-template>
  </xsl:template>
  <xsl:template match="text()" mode="image">
    <xsl:call-template name="normalize_text">
      <xsl:with-param name="text" select="."/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template match="object">
    <xsl:call-template name="map_object"/>
  </xsl:template>
  <xsl:template match="object" mode="image">
    <xsl:call-template name="map_object"/>
  </xsl:template>

  <xsl:template name="map_object">
    <xsl:choose>
      <xsl:when test="starts-with(@type, 'image/png') or starts-with(@type, 'image/jpeg') or starts-with(@type, 'image/jpg')">
        <img src="{@src}">
          <xsl:choose>
            <xsl:when test="@align = 'left' or @align = 'right'">
              <xsl:attribute name="style"><xsl:value-of select="concat('float:', @align, ';')"/></xsl:attribute>
            </xsl:when>
            <xsl:when test="@align">
              <xsl:attribute name="style"><xsl:value-of select="concat('vertical-align:', @align, ';')"/></xsl:attribute>
            </xsl:when>
          </xsl:choose>
          <xsl:if test="@char_id"><xsl:attribute name="id"><xsl:value-of select="@char_id"/></xsl:attribute></xsl:if>
        </img>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="ext_error">
          <xsl:with-param name="code" select="35003"/>
          <xsl:with-param name="file_name" select="$filename"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="char_id">
    <xsl:call-template name="anchor_start"/>
  </xsl:template>
  <xsl:template match="char_id" mode="image">
    <xsl:call-template name="anchor_start">
      <xsl:with-param name="image_only" select="true()"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template name="anchor_start">
    <xsl:param name="image_only" select="false()"/>
    <xsl:variable name="id" select="string(@id)"/>
    <xsl:variable name="dest" select="$links[@source = $id][1]/@dest"/>
    <a id="{$id}">
      <xsl:if test="$dest"><xsl:attribute name="href"><xsl:value-of select="$dest"/></xsl:attribute></xsl:if>
      <xsl:if test="$text_centred_vertical"><xsl:attribute name="style">text-decoration:overline;</xsl:attribute></xsl:if>
      <xsl:choose>
        <xsl:when test="$image_only"><xsl:apply-templates mode="image"/></xsl:when>
        <xsl:otherwise><xsl:apply-templates/></xsl:otherwise>
      </xsl:choose>
      <xsl:call-template name="marker_comment"/>
    </a>
  </xsl:template>

  <!-- ==== Content mode ==== -->

  <xsl:template match="p">
    <span>
      <xsl:attribute name="style">
        <xsl:text>display:block;</xsl:text>
        <xsl:if test="@top">
          <xsl:choose>
            <xsl:when test="$vertical"><xsl:value-of select="concat('margin-top:', @top, ';')"/></xsl:when>
            <xsl:otherwise><xsl:value-of select="concat('margin-left:', @top, ';')"/></xsl:otherwise>
          </xsl:choose>
        </xsl:if>
        <xsl:if test="@bottom">
          <xsl:choose>
            <xsl:when test="$vertical"><xsl:value-of select="concat('margin-bottom:', @bottom, ';')"/></xsl:when>
            <xsl:otherwise><xsl:value-of select="concat('margin-right:', @bottom, ';')"/></xsl:otherwise>
          </xsl:choose>
        </xsl:if>
        <xsl:choose>
          <xsl:when test="@align = 'left'">text-align:justify;</xsl:when>
          <xsl:when test="@align"><xsl:value-of select="concat('text-align:', @align, ';')"/></xsl:when>
        </xsl:choose>
        <xsl:if test="@top_line_indent"><xsl:value-of select="concat('text-indent:', @top_line_indent, ';')"/></xsl:if>
      </xsl:attribute>
      <xsl:apply-templates/>
      <xsl:call-template name="marker_comment"/>
    </span>
  </xsl:template>

  <xsl:template match="br">
    <xsl:choose>
      <xsl:when test="@clear">
        <p>
          <xsl:attribute name="style">
            <xsl:choose>
              <xsl:when test="@clear = 'all'">clear:both;</xsl:when>
              <xsl:otherwise><xsl:value-of select="concat('clear:', @clear, ';')"/></xsl:otherwise>
            </xsl:choose>
          </xsl:attribute>
          <xsl:call-template name="marker_comment"/>
        </p>
      </xsl:when>
      <xsl:otherwise><br/></xsl:otherwise>
    </xsl:choose>
    <xsl:variable name="indent" select="ancestor::p[1]/@top_line_indent"/>
    <xsl:if test="$indent">
      <span style="{concat('display:block;', 'text-indent:', $indent, ';')}">
        <xsl:call-template name="marker_comment"/>
      </span>
    </xsl:if>
  </xsl:template>

  <xsl:template match="hr">
    <xsl:variable name="size">
      <xsl:choose>
        <xsl:when test="@size"><xsl:value-of select="@size"/></xsl:when>
        <xsl:otherwise>0.1em</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <hr>
      <xsl:attribute name="style">
        <xsl:text>background-color:#000;</xsl:text>
        <xsl:choose>
          <xsl:when test="$vertical">
            <xsl:value-of select="concat('width:', $size, ';')"/>
            <xsl:if test="@length"><xsl:value-of select="concat('height:', @length, ';')"/></xsl:if>
            <xsl:choose>
              <xsl:when test="@align = 'center'">margin-top:auto; margin-bottom:auto;</xsl:when>
              <xsl:when test="@align = 'left'">margin-top:0; margin-bottom:auto;</xsl:when>
              <xsl:when test="@align = 'right'">margin-top:auto; margin-bottom:0;</xsl:when>
            </xsl:choose>
          </xsl:when>
          <xsl:otherwise>
            <xsl:value-of select="concat('height:', $size, ';')"/>
            <xsl:if test="@length"><xsl:value-of select="concat('width:', @length, ';')"/></xsl:if>
            <xsl:choose>
              <xsl:when test="@align = 'center'">margin-left:auto; margin-right:auto;</xsl:when>
              <xsl:when test="@align = 'left'">margin-left:0; margin-right:auto;</xsl:when>
              <xsl:when test="@align = 'right'">margin-left:auto; margin-right:0;</xsl:when>
            </xsl:choose>
          </xsl:otherwise>
        </xsl:choose>
      </xsl:attribute>
    </hr>
  </xsl:template>

  <xsl:template match="font">
    <xsl:choose>
      <xsl:when test="@base = 'default' and @size">
        <span style="font-size:medium;"><xsl:call-template name="font_span"/></span>
      </xsl:when>
      <xsl:otherwise><xsl:call-template name="font_span"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="font_span">
    <xsl:variable name="size">
      <xsl:choose>
        <xsl:when test="@base = 'default' and substring(@size, string-length(@size)) = '%'">
          <xsl:value-of select="concat(format-number(number(substring-before(@size, '%')) * 0.01 * number($base_font_em), '0.####'), 'em')"/>
        </xsl:when>
        <xsl:otherwise><xsl:value-of select="@size"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <span>
      <xsl:attribute name="style">
        <xsl:if test="@face"><xsl:value-of select="concat('font-family:', @face, ';')"/></xsl:if>
        <xsl:if test="$size != ''"><xsl:value-of select="concat('font-size:', $size, ';')"/></xsl:if>
        <xsl:if test="@color"><xsl:value-of select="concat('color:', @color, ';')"/></xsl:if>
        <xsl:if test="@opacity"><xsl:value-of select="concat('opacity:', @opacity, ';')"/></xsl:if>
        <xsl:choose>
          <xsl:when test="@bold = 'yes'">font-weight:bold;</xsl:when>
          <xsl:when test="@bold = 'no'">font-weight:normal;</xsl:when>
        </xsl:choose>
        <xsl:if test="@underline = 'yes'">
          <xsl:choose>
            <xsl:when test="$vertical">text-decoration:overline;</xsl:when>
            <xsl:otherwise>text-decoration:underline;</xsl:otherwise>
          </xsl:choose>
        </xsl:if>
      </xsl:attribute>
      <xsl:apply-templates/>
      <xsl:call-template name="marker_comment"/>
    </span>
  </xsl:template>

  <xsl:template match="ruby">
    <ruby><xsl:apply-templates/><xsl:call-template name="marker_comment"/></ruby>
  </xsl:template>

  <xsl:template match="rtop">
    <rt><xsl:apply-templates/><xsl:call-template name="marker_comment"/></rt>
  </xsl:template>

  <xsl:template match="rbase">
    <xsl:apply-templates/>
  </xsl:template>

  <xsl:template match="horizontal | yoko">
    <span style="-webkit-text-combine:horizontal;">
      <xsl:call-template name="normalize_text">
        <xsl:with-param name="text" select="string(.)"/>
      </xsl:call-template>
      <xsl:call-template name="marker_comment"/>
    </span>
  </xsl:template>

  <xsl:template match="page_break">
    <div style="page-break-after:always;"><xsl:call-template name="marker_comment"/></div>
  </xsl:template>

  <xsl:template match="external_char">
    <xsl:variable name="image">
      <xsl:choose>
        <xsl:when test="$vertical and @alt_vimg != ''"><xsl:value-of select="@alt_vimg"/></xsl:when>
        <xsl:otherwise><xsl:value-of select="@alt_img"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:choose>
      <xsl:when test="$image != ''">
        <img src="{$image}" style="width:1.0em;height:1.0em;">
          <xsl:if test="@alt"><xsl:attribute name="alt"><xsl:value-of select="@alt"/></xsl:attribute></xsl:if>
        </img>
        <xsl:call-template name="ext_gaiji_test">
          <xsl:with-param name="file" select="$image"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="ext_warning">
          <xsl:with-param name="code" select="31005"/>
          <xsl:with-param name="message1" select="'alt_vimg/alt_img'"/>
          <xsl:with-param name="message2" select="'external_char'"/>
        </xsl:call-template>
        <xsl:choose>
          <xsl:when test="@alt"><xsl:value-of select="@alt"/></xsl:when>
          <xsl:otherwise><xsl:apply-templates/></xsl:otherwise>
        </xsl:choose>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="permission_info | print_permission | key_entry"/>

</xsl:stylesheet>
