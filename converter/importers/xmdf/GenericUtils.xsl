<?xml version="1.0" encoding="UTF-8"?>
<!-- Shared templates of the XMDF stylesheets: the calls of the converter's
     extension functions, file name helpers, XML escaping of the values
     written into working files, text normalisation and the marker comment. -->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:external="http://ExternalFunction.xalan-c++.xml.apache.org"
    exclude-result-prefixes="external">

  <xsl:key name="object-by-id" match="object_table/*" use="@object_id"/>

  <!-- Characters next to which a removed line feed leaves a space. -->
  <xsl:variable name="xmdf_alnum"
      select="'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?!;:ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ'"/>
  <xsl:variable name="xmdf_lf" select="'&#10;'"/>

  <!-- ==== Extension function calls ==== -->

  <xsl:template name="ext_append">
    <xsl:param name="text" select="''"/>
    <xsl:if test="external:append(string($text))"/>
  </xsl:template>

  <xsl:template name="ext_flush">
    <xsl:param name="file" select="''"/>
    <xsl:if test="external:flush(string($file))"/>
  </xsl:template>

  <xsl:template name="ext_error">
    <xsl:param name="code"/>
    <xsl:param name="file_name" select="''"/>
    <xsl:param name="line_no" select="0"/>
    <xsl:param name="message1" select="''"/>
    <xsl:param name="message2" select="''"/>
    <xsl:if test="external:set_error(number($code), string($file_name), number($line_no), string($message1), string($message2))"/>
  </xsl:template>

  <xsl:template name="ext_warning">
    <xsl:param name="code"/>
    <xsl:param name="file_name" select="''"/>
    <xsl:param name="line_no" select="0"/>
    <xsl:param name="message1" select="''"/>
    <xsl:param name="message2" select="''"/>
    <xsl:if test="external:set_warning(number($code), string($file_name), number($line_no), string($message1), string($message2))"/>
  </xsl:template>

  <xsl:template name="ext_info">
    <xsl:param name="code"/>
    <xsl:param name="file_name" select="''"/>
    <xsl:param name="line_no" select="0"/>
    <xsl:param name="message1" select="''"/>
    <xsl:param name="message2" select="''"/>
    <xsl:if test="external:set_info(number($code), string($file_name), number($line_no), string($message1), string($message2))"/>
  </xsl:template>

  <!-- Warning 31004 when the character image is smaller than 64x64 or
       cannot be read. -->
  <xsl:template name="ext_gaiji_test">
    <xsl:param name="file"/>
    <xsl:if test="not(external:test_img_size(string($file), 64, 64))">
      <xsl:call-template name="ext_warning">
        <xsl:with-param name="code" select="31004"/>
        <xsl:with-param name="file_name" select="$file"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <!-- ==== File names ==== -->

  <!-- The text without its leading and trailing spaces. The text is halved,
       so the depth grows with its length's logarithm. -->
  <xsl:template name="trim_spaces">
    <xsl:param name="text"/>
    <xsl:variable name="left">
      <xsl:call-template name="trim_leading_spaces">
        <xsl:with-param name="text" select="string($text)"/>
      </xsl:call-template>
    </xsl:variable>
    <xsl:call-template name="trim_trailing_spaces">
      <xsl:with-param name="text" select="string($left)"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template name="trim_leading_spaces">
    <xsl:param name="text"/>
    <xsl:variable name="half" select="ceiling(string-length($text) div 2)"/>
    <xsl:choose>
      <xsl:when test="not(starts-with($text, ' '))"><xsl:value-of select="$text"/></xsl:when>
      <xsl:when test="string-length($text) = 1"/>
      <xsl:when test="translate(substring($text, 1, $half), ' ', '') = ''">
        <xsl:call-template name="trim_leading_spaces">
          <xsl:with-param name="text" select="substring($text, $half + 1)"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="trim_leading_spaces">
          <xsl:with-param name="text" select="substring($text, 1, $half)"/>
        </xsl:call-template>
        <xsl:value-of select="substring($text, $half + 1)"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="trim_trailing_spaces">
    <xsl:param name="text"/>
    <xsl:variable name="half" select="floor(string-length($text) div 2)"/>
    <xsl:choose>
      <xsl:when test="substring($text, string-length($text)) != ' '"><xsl:value-of select="$text"/></xsl:when>
      <xsl:when test="string-length($text) = 1"/>
      <xsl:when test="translate(substring($text, $half + 1), ' ', '') = ''">
        <xsl:call-template name="trim_trailing_spaces">
          <xsl:with-param name="text" select="substring($text, 1, $half)"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="substring($text, 1, $half)"/>
        <xsl:call-template name="trim_trailing_spaces">
          <xsl:with-param name="text" select="substring($text, $half + 1)"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The trimmed name with its final suffix "from" changed into "to"; a
       name no longer than "from" stays, any other name without it gives
       nothing. -->
  <xsl:template name="change_file_extension">
    <xsl:param name="file"/>
    <xsl:param name="from" select="'.xml'"/>
    <xsl:param name="to" select="'.htm'"/>
    <xsl:variable name="name">
      <xsl:call-template name="trim_spaces">
        <xsl:with-param name="text" select="string($file)"/>
      </xsl:call-template>
    </xsl:variable>
    <xsl:variable name="length" select="string-length($name)"/>
    <xsl:choose>
      <xsl:when test="$length &lt;= string-length($from)"><xsl:value-of select="$name"/></xsl:when>
      <xsl:when test="substring($name, $length - string-length($from) + 1) = $from">
        <xsl:value-of select="concat(substring($name, 1, $length - string-length($from)), $to)"/>
      </xsl:when>
    </xsl:choose>
  </xsl:template>

  <!-- The src of the object entry whose object_id is id. -->
  <xsl:template name="get-filename-for-id">
    <xsl:param name="id"/>
    <xsl:value-of select="key('object-by-id', string($id))[1]/@src"/>
  </xsl:template>

  <!-- The HTML file of the object whose object_id is id. -->
  <xsl:template name="html-file-for-id">
    <xsl:param name="id"/>
    <xsl:call-template name="change_file_extension">
      <xsl:with-param name="file" select="key('object-by-id', string($id))[1]/@src"/>
    </xsl:call-template>
  </xsl:template>

  <!-- ==== Escaping of values written into working files ==== -->

  <!-- The text with "&", "<", ">" and '"' written as references. The text is
       halved, so the depth grows with its length's logarithm. -->
  <xsl:template name="escape_xml">
    <xsl:param name="text"/>
    <xsl:variable name="half" select="floor(string-length($text) div 2)"/>
    <xsl:choose>
      <xsl:when test="translate($text, '&amp;&lt;&gt;&quot;', '') = $text"><xsl:value-of select="$text"/></xsl:when>
      <xsl:when test="$text = '&amp;'">&amp;amp;</xsl:when>
      <xsl:when test="$text = '&lt;'">&amp;lt;</xsl:when>
      <xsl:when test="$text = '&gt;'">&amp;gt;</xsl:when>
      <xsl:when test="$text = '&quot;'">&amp;quot;</xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="escape_xml">
          <xsl:with-param name="text" select="substring($text, 1, $half)"/>
        </xsl:call-template>
        <xsl:call-template name="escape_xml">
          <xsl:with-param name="text" select="substring($text, $half + 1)"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- ' name="value"', the value escaped. -->
  <xsl:template name="xml_attribute">
    <xsl:param name="name"/>
    <xsl:param name="value"/>
    <xsl:variable name="escaped">
      <xsl:call-template name="escape_xml">
        <xsl:with-param name="text" select="string($value)"/>
      </xsl:call-template>
    </xsl:variable>
    <xsl:value-of select="concat(' ', $name, '=&quot;', $escaped, '&quot;')"/>
  </xsl:template>

  <!-- ==== Text normalisation ==== -->

  <xsl:template name="is_alnum_text">
    <xsl:param name="c"/>
    <xsl:if test="string-length($c) = 1 and translate($c, $xmdf_alnum, '') = ''">1</xsl:if>
  </xsl:template>

  <!-- Line feeds removed, a space in place of one that touches an
       alphanumeric character. prev and next are the characters around the
       text. The text is halved, so the depth grows with its length's
       logarithm. -->
  <xsl:template name="remove_line_feeds">
    <xsl:param name="text"/>
    <xsl:param name="prev" select="''"/>
    <xsl:param name="next" select="''"/>
    <xsl:choose>
      <xsl:when test="not(contains($text, $xmdf_lf))"><xsl:value-of select="$text"/></xsl:when>
      <xsl:when test="string-length($text) = 1">
        <xsl:if test="(string-length($prev) = 1 and translate($prev, $xmdf_alnum, '') = '') or (string-length($next) = 1 and translate($next, $xmdf_alnum, '') = '')">
          <xsl:text> </xsl:text>
        </xsl:if>
      </xsl:when>
      <xsl:otherwise>
        <xsl:variable name="half" select="floor(string-length($text) div 2)"/>
        <xsl:variable name="head" select="substring($text, 1, $half)"/>
        <xsl:variable name="tail" select="substring($text, $half + 1)"/>
        <xsl:call-template name="remove_line_feeds">
          <xsl:with-param name="text" select="$head"/>
          <xsl:with-param name="prev" select="$prev"/>
          <xsl:with-param name="next" select="substring($tail, 1, 1)"/>
        </xsl:call-template>
        <xsl:call-template name="remove_line_feeds">
          <xsl:with-param name="text" select="$tail"/>
          <xsl:with-param name="prev" select="substring($head, $half)"/>
          <xsl:with-param name="next" select="$next"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="normalize_text">
    <xsl:param name="text"/>
    <xsl:variable name="joined">
      <xsl:call-template name="remove_line_feeds">
        <xsl:with-param name="text" select="string($text)"/>
      </xsl:call-template>
    </xsl:variable>
    <xsl:variable name="normal" select="normalize-space($joined)"/>
    <xsl:variable name="first" select="substring($normal, 1, 1)"/>
    <xsl:variable name="last" select="substring($normal, string-length($normal))"/>
    <xsl:if test="$first != '' and translate($first, $xmdf_alnum, '') = '' and translate(substring($joined, 1, 1), ' &#9;&#13;', '') = '' and string-length($joined) &gt; 0">
      <xsl:text> </xsl:text>
    </xsl:if>
    <xsl:value-of select="$normal"/>
    <xsl:if test="$last != '' and translate($last, $xmdf_alnum, '') = '' and translate(substring($joined, string-length($joined)), ' &#9;&#13;', '') = ''">
      <xsl:text> </xsl:text>
    </xsl:if>
  </xsl:template>

  <!-- A comment holding one letter, so that the element around it is never
       written as an empty tag. -->
  <xsl:template name="marker_comment">
    <xsl:comment><xsl:value-of select="substring('norvancreated', (position() mod 13) + 1, 1)"/></xsl:comment>
  </xsl:template>

</xsl:stylesheet>
