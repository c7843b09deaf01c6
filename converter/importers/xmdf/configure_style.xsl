<?xml version="1.0" encoding="UTF-8"?>
<!-- The writing mode, the default styles and the page centring of one text
     object, from its text_default_attribute and the flow's defaults in
     "defaultstyle.xml". -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

  <xsl:variable name="text_defaults" select="/text_data/text_default_attribute"/>
  <xsl:variable name="flow_defaults"
      select="document(concat($basedir, '/defaultstyle.xml'))/defaults/flow_default_attribute"/>

  <!-- Vertical text unless a baseline says "right" (the text object's own
       first, then the flow's). -->
  <xsl:variable name="vertical"
      select="not(starts-with($text_defaults/@baseline, 'right')) and (starts-with($text_defaults/@baseline, 'down') or not(starts-with($flow_defaults/@baseline, 'right')))"/>

  <xsl:template name="five_steps">
    <xsl:param name="value"/>
    <xsl:param name="steps"/>
    <xsl:choose>
      <xsl:when test="$value = 'minimum'"><xsl:value-of select="substring-before($steps, ' ')"/></xsl:when>
      <xsl:when test="$value = 'small'"><xsl:value-of select="substring-before(substring-after($steps, ' '), ' ')"/></xsl:when>
      <xsl:when test="$value = 'medium'"><xsl:value-of select="substring-before(substring-after(substring-after($steps, ' '), ' '), ' ')"/></xsl:when>
      <xsl:when test="$value = 'big'"><xsl:value-of select="substring-before(substring-after(substring-after(substring-after($steps, ' '), ' '), ' '), ' ')"/></xsl:when>
      <xsl:when test="$value = 'maximum'"><xsl:value-of select="substring-after(substring-after(substring-after(substring-after($steps, ' '), ' '), ' '), ' ')"/></xsl:when>
    </xsl:choose>
  </xsl:template>

  <xsl:variable name="default_font_size">
    <xsl:call-template name="five_steps">
      <xsl:with-param name="value" select="string($flow_defaults/flow_default_font/@fontsize)"/>
      <xsl:with-param name="steps" select="'0.6em 0.8em 1em 1.2em 1.4em'"/>
    </xsl:call-template>
  </xsl:variable>

  <!-- The base of percentage font sizes, in em. -->
  <xsl:variable name="base_font_em">
    <xsl:choose>
      <xsl:when test="$default_font_size != ''"><xsl:value-of select="substring-before($default_font_size, 'em')"/></xsl:when>
      <xsl:otherwise>1</xsl:otherwise>
    </xsl:choose>
  </xsl:variable>

  <xsl:variable name="apostrophe">'</xsl:variable>

  <xsl:variable name="default_styles">
    <xsl:variable name="letter_spacing">
      <xsl:call-template name="five_steps">
        <xsl:with-param name="value" select="string($flow_defaults/flow_default_size/@letter_spacing)"/>
        <xsl:with-param name="steps" select="'0px 1px 2px 3px 4px'"/>
      </xsl:call-template>
    </xsl:variable>
    <xsl:variable name="line_height">
      <xsl:call-template name="five_steps">
        <xsl:with-param name="value" select="string($flow_defaults/flow_default_size/@line_pitch)"/>
        <xsl:with-param name="steps" select="'1.25em 1.50em 1.75em 2.00em 2.25em'"/>
      </xsl:call-template>
    </xsl:variable>
    <xsl:variable name="font_family">
      <xsl:choose>
        <xsl:when test="$text_defaults/text_default_font/@fontname"><xsl:value-of select="$text_defaults/text_default_font/@fontname"/></xsl:when>
        <xsl:otherwise><xsl:value-of select="$flow_defaults/flow_default_font/@fontname"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="color">
      <xsl:choose>
        <xsl:when test="$text_defaults/text_default_font/@color"><xsl:value-of select="$text_defaults/text_default_font/@color"/></xsl:when>
        <xsl:otherwise><xsl:value-of select="$flow_defaults/flow_default_font/@color"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="background">
      <xsl:choose>
        <xsl:when test="$text_defaults/text_default_background/@color"><xsl:value-of select="$text_defaults/text_default_background/@color"/></xsl:when>
        <xsl:otherwise><xsl:value-of select="$flow_defaults/flow_default_background/@color"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="background_image" select="string($text_defaults/text_default_background/@src)"/>
    <xsl:if test="$letter_spacing != ''"><xsl:value-of select="concat('letter-spacing:', $letter_spacing, ';')"/></xsl:if>
    <xsl:if test="$line_height != ''"><xsl:value-of select="concat('line-height:', $line_height, ';')"/></xsl:if>
    <xsl:if test="$font_family != ''"><xsl:value-of select="concat('font-family:', $font_family, ';')"/></xsl:if>
    <xsl:if test="translate($flow_defaults/flow_default_font/@bold_flag, 'YES', 'yes') = 'yes'">font-weight:bold;</xsl:if>
    <xsl:if test="$color != ''"><xsl:value-of select="concat('color:', $color, ';')"/></xsl:if>
    <xsl:if test="$background != ''"><xsl:value-of select="concat('background-color:', $background, ';')"/></xsl:if>
    <xsl:if test="$background_image != ''"><xsl:value-of select="concat('background-image:url(', $apostrophe, $background_image, $apostrophe, ');')"/></xsl:if>
    <xsl:if test="$default_font_size != ''"><xsl:value-of select="concat('font-size:', $default_font_size, ';')"/></xsl:if>
  </xsl:variable>

  <!-- ==== Page centring ==== -->

  <!-- Pattern characters: a line break and an image. -->
  <xsl:variable name="pattern_break" select="'&#xE000;'"/>
  <xsl:variable name="pattern_image" select="'&#xE001;'"/>

  <xsl:template match="text()" mode="pattern">
    <xsl:call-template name="normalize_text">
      <xsl:with-param name="text" select="."/>
    </xsl:call-template>
  </xsl:template>
  <xsl:template match="external_char | yoko" mode="pattern">C</xsl:template>
  <xsl:template match="rtop" mode="pattern"/>
  <xsl:template match="p" mode="pattern">
    <xsl:value-of select="$pattern_break"/>
    <xsl:apply-templates mode="pattern"/>
  </xsl:template>
  <xsl:template match="br" mode="pattern"><xsl:value-of select="$pattern_break"/></xsl:template>
  <xsl:template match="object" mode="pattern"><xsl:value-of select="$pattern_image"/></xsl:template>

  <!-- Lines of a pattern at 18 characters a line; counting stops at 10. -->
  <xsl:template name="count_lines">
    <xsl:param name="rest"/>
    <xsl:param name="count" select="0"/>
    <xsl:variable name="piece">
      <xsl:choose>
        <xsl:when test="contains($rest, $pattern_break)"><xsl:value-of select="substring-before($rest, $pattern_break)"/></xsl:when>
        <xsl:otherwise><xsl:value-of select="$rest"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="piece_lines">
      <xsl:choose>
        <xsl:when test="string-length($piece) &gt; 0"><xsl:value-of select="2 * floor(string-length($piece) div 18) + 1"/></xsl:when>
        <xsl:otherwise>0</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:choose>
      <xsl:when test="$count &gt;= 10"><xsl:value-of select="$count"/></xsl:when>
      <xsl:when test="contains($rest, $pattern_break)">
        <xsl:call-template name="count_lines">
          <xsl:with-param name="rest" select="substring-after($rest, $pattern_break)"/>
          <xsl:with-param name="count" select="$count + $piece_lines + 1"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$count + $piece_lines"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- "text", "image" or nothing. -->
  <xsl:variable name="centring">
    <xsl:if test="$text_defaults/@valign = 'middle'">
      <xsl:variable name="pattern">
        <xsl:apply-templates select="/text_data/text_body" mode="pattern"/>
      </xsl:variable>
      <xsl:variable name="characters"
          select="string-length(translate($pattern, concat($pattern_break, $pattern_image), ''))"/>
      <xsl:variable name="images"
          select="string-length($pattern) - string-length(translate($pattern, $pattern_image, ''))"/>
      <xsl:choose>
        <xsl:when test="$characters &gt; 0 and $images &gt; 0"/>
        <xsl:when test="$images = 1">image</xsl:when>
        <xsl:when test="$images &gt; 1"/>
        <xsl:otherwise>
          <xsl:variable name="lines">
            <xsl:call-template name="count_lines">
              <xsl:with-param name="rest" select="string($pattern)"/>
            </xsl:call-template>
          </xsl:variable>
          <xsl:if test="number($lines) &lt; 10">text</xsl:if>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:if>
  </xsl:variable>

  <xsl:variable name="text_centred_vertical" select="$centring = 'text' and $vertical"/>

</xsl:stylesheet>
