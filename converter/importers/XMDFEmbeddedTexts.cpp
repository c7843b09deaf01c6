// The XMDF import's stylesheets and document type definition, made from the
// files of converter/importers/xmdf (the test XMDFEmbeddedTexts checks that
// they still match).
#include "converter/importers/XMDFEmbeddedTexts.h"

namespace {

// Included by content_transformer.xsl and not usable alone: it reads $basedir from there and
// normalize_text from GenericUtils.xsl. With no baseline set anywhere, the text is vertical.
// five_steps picks one of five words separated by single spaces: 'big' from the font sizes gives
// 1.2em, so base_font_em is 1.2, while an unknown value gives nothing and its style is left out.
// count_lines gives a 40-character piece 2 * floor(40 / 18) + 1 = 5, an empty piece 0 and each
// break 1; a result below 10 gives 'text'. The xmdf delimiter matters because the XPath in these
// texts contains a closing parenthesis followed by a quote, which would end a plain raw string.
const char kText0[] = R"xmdf(<?xml version="1.0" encoding="UTF-8"?>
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
)xmdf";

// Run this after the package step: $links opens basedir/link_ plus filename, so filename 'a.xml'
// needs the link_a.xml that spine.xsl names after the object's trimmed src, and
// configure_style.xsl needs defaultstyle.xml from the same step. The for-each around
// validate_content makes text_data the context its relative paths expect. The centred layout
// serves an image page in either direction but a text page only when vertical; a horizontal page
// whose $centring is 'text' takes the ordinary branch. In the centred layout a horizontal page
// gets a vertical-rl body around a horizontal-tb div, so that the auto margins apply across the
// block direction.
const char kText1[] = R"xmdf(<?xml version="1.0" encoding="UTF-8"?>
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
)xmdf";

// The ext_ templates call the extension functions in the test of an empty xsl:if, so the call
// happens for its effect and writes nothing to the result. key() searches the document of the
// context node, so the id lookups work only from a node of the file holding object_table.
// change_file_extension turns ' a.xml ' into 'a.htm', leaves '.xml' and gives nothing for 'a.png'.
// remove_line_feeds hands each half its neighbour character: a line feed between 'a' and 'b'
// becomes a space, one between two kana vanishes. marker_comment's index runs from 1 to 13, the
// length of its word, so the comment is never empty.
const char kText2[] = R"xmdf(<?xml version="1.0" encoding="UTF-8"?>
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
)xmdf";

// An item id is the object_id, an underscore and the src found through the key; spine.xsl builds
// its idref the same way, so the two must change together. Object 't1' with src 'a.xml' gives id
// 't1_a.xml' and href 'a.htm'. The src in the id is untrimmed on both sides, while the href is
// trimmed. The ncx item depends on special_page, as do the spine's toc attribute and
// special_link_file.xml. ext_append names no file, only ext_flush does, so the flush must follow
// the whole loop and come before another working file is begun. $originalfile is declared in
// opfgenerate.xsl, which includes this text.
const char kText3[] = R"xmdf(<?xml version="1.0" encoding="UTF-8"?>
<!-- The package document's manifest from the object table of "main.xml";
     writes the src of every text object into "current_outfile.txt".
     Context: bvf. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

  <xsl:import href="GenericUtils.xsl"/>

  <xsl:template name="opf_manifest">
    <manifest>
      <xsl:for-each select="parts_module/object_table/dynamic_text_object_entry">
        <xsl:variable name="src">
          <xsl:call-template name="get-filename-for-id">
            <xsl:with-param name="id" select="@object_id"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:variable name="href">
          <xsl:call-template name="change_file_extension">
            <xsl:with-param name="file" select="@src"/>
          </xsl:call-template>
        </xsl:variable>
        <item id="{concat(@object_id, '_', $src)}" href="{$href}">
          <xsl:attribute name="media-type">
            <xsl:if test="@type = 'text/x-bvf-text'">application/xhtml+xml</xsl:if>
          </xsl:attribute>
        </item>
        <xsl:call-template name="ext_append">
          <xsl:with-param name="text" select="@src"/>
        </xsl:call-template>
      </xsl:for-each>
      <xsl:if test="body_module/flow_type_body/special_page_link/special_page">
        <item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>
      </xsl:if>
      <item id="org_src" href="{$originalfile}" media-type="application/zip+xmdf"/>
      <xsl:for-each select="book_info/front_cover_image[1]">
        <item id="cover_id" href="{normalize-space(.)}" media-type="{@type}"/>
      </xsl:for-each>
    </manifest>
    <xsl:call-template name="ext_flush">
      <xsl:with-param name="file" select="'current_outfile.txt'"/>
    </xsl:call-template>
  </xsl:template>

</xsl:stylesheet>
)xmdf";

// person_name serves both the reading attribute and the visible name, so they are spaced alike:
// 'A', 'B', 'C' gives 'A B C', but without a middle name 'A' and 'C' give 'AC'. An author without
// personal_name still yields a creator element, empty and without a reading. The publisher's comma
// appears only when both name and office are present. A book_id_info gives one identifier, from
// its first ISBN entry, and none when it has no ISBN. The cover entry points at 'cover_id', the id
// manifest.xsl gives the front cover item, so renaming one means renaming both. The adult mark
// needs the exact lower-case value 'yes'.
const char kText4[] = R"xmdf(<?xml version="1.0" encoding="UTF-8"?>
<!-- The package document's metadata from the book information of
     "main.xml". Context: bvf. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:dc="http://purl.org/dc/elements/1.0/"
    xmlns:oebpackage="http://openebook.org/namespaces/oeb-package/1.0/"
    xmlns:opf="http://www.idpf.org/2007/opf"
    exclude-result-prefixes="dc oebpackage opf">

  <!-- last, middle and first joined: a space between them only when all of
       middle and first are there. -->
  <xsl:template name="person_name">
    <xsl:param name="last"/>
    <xsl:param name="middle"/>
    <xsl:param name="first"/>
    <xsl:value-of select="$last"/>
    <xsl:if test="$middle != '' and $first != ''"><xsl:text> </xsl:text></xsl:if>
    <xsl:value-of select="$middle"/>
    <xsl:if test="$middle != '' and $first != ''"><xsl:text> </xsl:text></xsl:if>
    <xsl:value-of select="$first"/>
  </xsl:template>

  <xsl:template name="opf_metadata">
    <metadata xmlns:opf="http://www.idpf.org/2007/opf">
      <dc-metadata xmlns:dc="http://purl.org/dc/elements/1.0/"
                   xmlns:oebpackage="http://openebook.org/namespaces/oeb-package/1.0/">
        <dc:language>ja</dc:language>
        <xsl:for-each select="book_info/title_info/title">
          <dc:title>
            <xsl:if test="@reading"><xsl:attribute name="reading"><xsl:value-of select="@reading"/></xsl:attribute></xsl:if>
            <xsl:value-of select="."/>
          </dc:title>
        </xsl:for-each>
        <xsl:for-each select="book_info/author_info/author">
          <xsl:variable name="person" select="personal_name"/>
          <xsl:variable name="reading">
            <xsl:call-template name="person_name">
              <xsl:with-param name="last" select="string($person/last_name/@reading)"/>
              <xsl:with-param name="middle" select="string($person/middle_name/@reading)"/>
              <xsl:with-param name="first" select="string($person/first_name/@reading)"/>
            </xsl:call-template>
          </xsl:variable>
          <dc:creator>
            <xsl:if test="$reading != ''"><xsl:attribute name="reading"><xsl:value-of select="$reading"/></xsl:attribute></xsl:if>
            <xsl:call-template name="person_name">
              <xsl:with-param name="last" select="string($person/last_name)"/>
              <xsl:with-param name="middle" select="string($person/middle_name)"/>
              <xsl:with-param name="first" select="string($person/first_name)"/>
            </xsl:call-template>
          </dc:creator>
        </xsl:for-each>
        <xsl:for-each select="book_info/publisher_info">
          <xsl:variable name="name" select="string((publisher//publisher_name)[1])"/>
          <xsl:variable name="office" select="string((publisher//publisher_office//organization_name)[1])"/>
          <dc:publisher>
            <xsl:value-of select="$name"/>
            <xsl:if test="$name != '' and $office != ''">,</xsl:if>
            <xsl:value-of select="$office"/>
          </dc:publisher>
        </xsl:for-each>
        <xsl:for-each select="book_info/publication_date_info/publication_date">
          <dc:date><xsl:value-of select="."/></dc:date>
        </xsl:for-each>
        <xsl:for-each select="book_info/book_abstract">
          <dc:description>
            <xsl:call-template name="normalize_text">
              <xsl:with-param name="text" select="string(.)"/>
            </xsl:call-template>
          </dc:description>
        </xsl:for-each>
        <xsl:for-each select="book_info/book_id_info[book_id/@type = 'ISBN']">
          <dc:identifier scheme="ISBN"><xsl:value-of select="book_id[@type = 'ISBN'][1]"/></dc:identifier>
        </xsl:for-each>
        <dc:source>XMDF</dc:source>
      </dc-metadata>
      <x-metadata>
        <xsl:if test="book_info//rating[@adult = 'yes']"><adult>Yes</adult></xsl:if>
      </x-metadata>
      <xsl:if test="book_info/front_cover_image">
        <meta name="cover" content="cover_id"/>
      </xsl:if>
    </metadata>
  </xsl:template>

</xsl:stylesheet>
)xmdf";

// validate_opf runs first and raises error 35004 for every text object whose src holds a slash or
// backslash; the condition around the package element repeats that same test. The two must stay
// equal, otherwise a refused book would still get a package, or a book would get an empty result
// with no error reported. The three named templates are called, not applied, so bvf stays their
// context and their relative paths work. Manifest and spine also write working files as they go,
// each finishing its own with a flush before the next begins. A root other than bvf produces
// nothing.
const char kText5[] = R"xmdf(<?xml version="1.0" encoding="UTF-8"?>
<!-- The package document of an XMDF book from its "main.xml": metadata,
     manifest and spine, after the check of unsupported markup. A source
     with an error gets an empty result. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

  <xsl:import href="GenericUtils.xsl"/>
  <xsl:import href="validation_xml.xsl"/>
  <xsl:include href="metadata.xsl"/>
  <xsl:include href="manifest.xsl"/>
  <xsl:include href="spine.xsl"/>

  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <!-- The source the driver was given (a folder with ".zip" appended). -->
  <xsl:param name="originalfile" select="''"/>

  <xsl:template match="/">
    <xsl:apply-templates select="bvf"/>
  </xsl:template>

  <xsl:template match="bvf">
    <xsl:call-template name="validate_opf"/>
    <xsl:if test="not(parts_module/object_table/dynamic_text_object_entry[contains(@src, '/') or contains(@src, '\')])">
      <package unique-identifier="uid">
        <xsl:call-template name="opf_metadata"/>
        <xsl:call-template name="opf_manifest"/>
        <xsl:call-template name="opf_spine"/>
      </package>
    </xsl:if>
  </xsl:template>

</xsl:stylesheet>
)xmdf";

const char kText6[] = R"xmdf(<?xml version="1.0" encoding="UTF-8"?>
<!-- The package document's spine from the flows of "main.xml", and the
     working files the other steps read: one link file per flow's body
     object, "special_link_file.xml" for the special page links and
     "defaultstyle.xml" with the flow's default attributes. Every value
     written into them is escaped. Context: bvf. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:external="http://ExternalFunction.xalan-c++.xml.apache.org"
    exclude-result-prefixes="external">

  <xsl:import href="GenericUtils.xsl"/>

  <xsl:variable name="xml_declaration" select="'&lt;?xml version=&quot;1.0&quot; encoding=&quot;UTF-8&quot; ?&gt;'"/>

  <xsl:template name="opf_spine">
    <xsl:variable name="flows" select="body_module/flow_type_body"/>
    <!-- Made with xsl:element: no namespace node of this stylesheet is
         copied into the package document, whether the processor honours
         exclude-result-prefixes in an included stylesheet or not. -->
    <xsl:element name="spine">
      <xsl:if test="$flows/special_page_link/special_page">
        <xsl:attribute name="toc">ncx</xsl:attribute>
      </xsl:if>
      <xsl:if test="not(starts-with($flows/flow_default_attribute/@baseline, 'right'))">
        <xsl:attribute name="page-progression-direction">rtl</xsl:attribute>
      </xsl:if>
      <xsl:for-each select="$flows/flow_data">
        <xsl:variable name="src">
          <xsl:call-template name="get-filename-for-id">
            <xsl:with-param name="id" select="@body_id"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:element name="itemref">
          <xsl:attribute name="id"><xsl:value-of select="@flow_id"/></xsl:attribute>
          <xsl:attribute name="idref"><xsl:value-of select="concat(@body_id, '_', $src)"/></xsl:attribute>
        </xsl:element>
      </xsl:for-each>
    </xsl:element>
    <xsl:for-each select="$flows/flow_data">
      <xsl:call-template name="write_link_file"/>
    </xsl:for-each>
    <xsl:if test="$flows/special_page_link/special_page">
      <xsl:call-template name="write_special_links"/>
    </xsl:if>
    <xsl:call-template name="write_default_style"/>
  </xsl:template>

  <!-- The target of a jump to the flow page_id, at center. -->
  <xsl:template name="jump_target">
    <xsl:param name="page_id"/>
    <xsl:param name="center"/>
    <xsl:variable name="file">
      <xsl:if test="$page_id != ''">
        <xsl:call-template name="html-file-for-id">
          <xsl:with-param name="id" select="/bvf/body_module/flow_type_body/flow_data[@flow_id = $page_id][1]/@body_id"/>
        </xsl:call-template>
      </xsl:if>
    </xsl:variable>
    <xsl:choose>
      <xsl:when test="$page_id != '' and $center != ''"><xsl:value-of select="concat($file, '#', $center)"/></xsl:when>
      <xsl:when test="$page_id != ''"><xsl:value-of select="$file"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$center"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- Context: flow_data. -->
  <xsl:template name="write_link_file">
    <xsl:variable name="src">
      <xsl:call-template name="trim_spaces">
        <xsl:with-param name="text" select="string(key('object-by-id', string(@body_id))[1]/@src)"/>
      </xsl:call-template>
    </xsl:variable>
    <xsl:if test="$src != ''">
      <xsl:call-template name="ext_append">
        <xsl:with-param name="text" select="$xml_declaration"/>
      </xsl:call-template>
      <xsl:call-template name="ext_append">
        <xsl:with-param name="text" select="'&lt;links&gt;'"/>
      </xsl:call-template>
      <xsl:for-each select="event_info/event">
        <xsl:variable name="jump" select="(.//action_page_jump)[1]"/>
        <xsl:variable name="dest">
          <xsl:choose>
            <xsl:when test="$jump/@book"><xsl:value-of select="$jump/@book"/></xsl:when>
            <xsl:otherwise>
              <xsl:call-template name="jump_target">
                <xsl:with-param name="page_id" select="string($jump/@page_id)"/>
                <xsl:with-param name="center" select="string($jump/@center)"/>
              </xsl:call-template>
            </xsl:otherwise>
          </xsl:choose>
        </xsl:variable>
        <xsl:variable name="source_attribute">
          <xsl:call-template name="xml_attribute">
            <xsl:with-param name="name" select="'source'"/>
            <xsl:with-param name="value" select="substring-after((trigger//trigger_pointer)[1]/@id, '/')"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:variable name="dest_attribute">
          <xsl:call-template name="xml_attribute">
            <xsl:with-param name="name" select="'dest'"/>
            <xsl:with-param name="value" select="$dest"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:call-template name="ext_append">
          <xsl:with-param name="text" select="concat('&lt;link', $source_attribute, $dest_attribute, '/&gt;')"/>
        </xsl:call-template>
      </xsl:for-each>
      <xsl:call-template name="ext_append">
        <xsl:with-param name="text" select="'&lt;/links&gt;'"/>
      </xsl:call-template>
      <xsl:call-template name="ext_flush">
        <xsl:with-param name="file" select="concat('link_', $src)"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <xsl:template name="write_special_links">
    <xsl:call-template name="ext_append">
      <xsl:with-param name="text" select="$xml_declaration"/>
    </xsl:call-template>
    <xsl:call-template name="ext_append">
      <xsl:with-param name="text" select="'&lt;special_links&gt;'"/>
    </xsl:call-template>
    <xsl:for-each select="body_module/flow_type_body/special_page_link/special_page">
      <xsl:variable name="text" select="normalize-space(.)"/>
      <xsl:variable name="slashes" select="string-length($text) - string-length(translate($text, '/', ''))"/>
      <xsl:variable name="target">
        <xsl:choose>
          <xsl:when test="$slashes = 0">
            <xsl:call-template name="html-file-for-id">
              <xsl:with-param name="id" select="/bvf/body_module/flow_type_body/flow_data[@flow_id = $text][1]/@body_id"/>
            </xsl:call-template>
          </xsl:when>
          <xsl:when test="$slashes = 2">
            <xsl:variable name="rest" select="substring-after($text, '/')"/>
            <xsl:call-template name="html-file-for-id">
              <xsl:with-param name="id" select="substring-before($rest, '/')"/>
            </xsl:call-template>
            <xsl:value-of select="concat('#', substring-after($rest, '/'))"/>
          </xsl:when>
        </xsl:choose>
      </xsl:variable>
      <xsl:variable name="title_attribute">
        <xsl:call-template name="xml_attribute">
          <xsl:with-param name="name" select="'title'"/>
          <xsl:with-param name="value" select="string(@title)"/>
        </xsl:call-template>
      </xsl:variable>
      <xsl:variable name="target_attribute">
        <xsl:call-template name="xml_attribute">
          <xsl:with-param name="name" select="'target'"/>
          <xsl:with-param name="value" select="$target"/>
        </xsl:call-template>
      </xsl:variable>
      <xsl:call-template name="ext_append">
        <xsl:with-param name="text" select="concat('&lt;special_link', $title_attribute, $target_attribute, '/&gt;')"/>
      </xsl:call-template>
    </xsl:for-each>
    <xsl:call-template name="ext_append">
      <xsl:with-param name="text" select="'&lt;/special_links&gt;'"/>
    </xsl:call-template>
    <xsl:call-template name="ext_flush">
      <xsl:with-param name="file" select="'special_link_file.xml'"/>
    </xsl:call-template>
  </xsl:template>

  <!-- The attributes of the context element, escaped. -->
  <xsl:template name="copied_attributes">
    <xsl:for-each select="@*[namespace-uri() = '']">
      <xsl:call-template name="xml_attribute">
        <xsl:with-param name="name" select="name()"/>
        <xsl:with-param name="value" select="string(.)"/>
      </xsl:call-template>
    </xsl:for-each>
  </xsl:template>

  <xsl:template name="write_default_style">
    <xsl:call-template name="ext_append">
      <xsl:with-param name="text" select="$xml_declaration"/>
    </xsl:call-template>
    <xsl:call-template name="ext_append">
      <xsl:with-param name="text" select="'&lt;defaults&gt;'"/>
    </xsl:call-template>
    <xsl:for-each select="body_module/flow_type_body/flow_default_attribute[1]">
      <xsl:variable name="attributes"><xsl:call-template name="copied_attributes"/></xsl:variable>
      <xsl:call-template name="ext_append">
        <xsl:with-param name="text" select="concat('&lt;flow_default_attribute', $attributes, '&gt;')"/>
      </xsl:call-template>
      <xsl:for-each select="flow_default_size | flow_default_font | flow_default_background">
        <xsl:variable name="child_attributes"><xsl:call-template name="copied_attributes"/></xsl:variable>
        <xsl:call-template name="ext_append">
          <xsl:with-param name="text" select="concat('&lt;', name(), $child_attributes, '/&gt;')"/>
        </xsl:call-template>
      </xsl:for-each>
      <xsl:call-template name="ext_append">
        <xsl:with-param name="text" select="'&lt;/flow_default_attribute&gt;'"/>
      </xsl:call-template>
    </xsl:for-each>
    <xsl:call-template name="ext_append">
      <xsl:with-param name="text" select="'&lt;/defaults&gt;'"/>
    </xsl:call-template>
    <xsl:call-template name="ext_flush">
      <xsl:with-param name="file" select="'defaultstyle.xml'"/>
    </xsl:call-template>
  </xsl:template>

</xsl:stylesheet>
)xmdf";

// Relies on globals of its includers: $filename and $links from content_transformer.xsl, and
// $vertical, $text_centred_vertical and $base_font_em from configure_style.xsl. A default-based
// font of size '150%' with base 1.2 becomes 150 * 0.01 * 1.2 = 1.8em; the outer span set to medium
// makes that em independent of enclosing font elements. Paragraph top and bottom run along the
// line, so they map to margin-top and margin-bottom in vertical text but to margin-left and
// margin-right in horizontal text. Elements without a template fall to XSLT's built-in rule, which
// drops the tag and processes the content. An object of another type raises error 35003, which
// makes the transformation fail.
const char kText7[] = R"xmdf(<?xml version="1.0" encoding="UTF-8"?>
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
)xmdf";

// Needs special_link_file.xml, which spine.xsl writes only when the book has a special_page, the
// same condition under which the manifest lists toc.ncx. The default namespace puts the literal
// elements written here into the NCX namespace but does not affect XPath 1.0 names, so
// special_links/special_link still matches the input's elements, which have no namespace. Titles
// and targets arrive unescaped by the parser and are escaped again on output, so no escaping is
// needed here. Navigation points keep the order of the input, and one is written even for an entry
// whose target is empty.
const char kText8[] = R"xmdf(<?xml version="1.0" encoding="UTF-8"?>
<!-- The NCX of an XMDF book from "special_link_file.xml": one navigation
     point per special page link. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns="http://www.daisy.org/z3986/2005/ncx/">

  <xsl:output method="xml" encoding="UTF-8" indent="yes"
      doctype-public="-//NISO//DTD ncx 2005-1//EN"
      doctype-system="http://www.daisy.org/z3986/2005/ncx-2005-1.dtd"/>

  <xsl:template match="/">
    <ncx version="2005-1" xml:lang="en-US">
      <navMap>
        <xsl:for-each select="special_links/special_link">
          <navPoint>
            <navLabel><text><xsl:value-of select="@title"/></text></navLabel>
            <content src="{@target}"/>
          </navPoint>
        </xsl:for-each>
      </navMap>
    </ncx>
  </xsl:template>

</xsl:stylesheet>
)xmdf";

// Code 31002 reports an unsupported element by name, and 31003 an unsupported attribute with its
// element as second message. These are warnings and leave the transformer's ok flag alone; 35004
// is the one error, and it makes the transformation fail. The counting differs: search_table is
// reported once however many there are, action_play once per event that contains it (an event with
// two gives one warning), and key_entry, mask and line_breaking_method once per occurrence. The
// paths are relative, so the caller must be at bvf or text_data. The backslash in the src test
// stands unescaped because the literal is raw.
const char kText9[] = R"xmdf(<?xml version="1.0" encoding="UTF-8"?>
<!-- Warnings and errors for the XMDF markup the conversion does not
     support. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

  <xsl:import href="GenericUtils.xsl"/>

  <!-- Context: bvf. -->
  <xsl:template name="validate_opf">
    <xsl:if test="body_module/flow_type_body/search_table">
      <xsl:call-template name="ext_warning">
        <xsl:with-param name="code" select="31002"/>
        <xsl:with-param name="message1" select="'search_table'"/>
      </xsl:call-template>
    </xsl:if>
    <xsl:for-each select="body_module/flow_type_body/flow_data">
      <xsl:if test="@turning_page_control">
        <xsl:call-template name="ext_warning">
          <xsl:with-param name="code" select="31003"/>
          <xsl:with-param name="message1" select="'turning_page_control'"/>
          <xsl:with-param name="message2" select="'flow_data'"/>
        </xsl:call-template>
      </xsl:if>
      <xsl:if test="@head_button_control">
        <xsl:call-template name="ext_warning">
          <xsl:with-param name="code" select="31003"/>
          <xsl:with-param name="message1" select="'head_button_control'"/>
          <xsl:with-param name="message2" select="'flow_data'"/>
        </xsl:call-template>
      </xsl:if>
    </xsl:for-each>
    <xsl:for-each select="body_module//event[.//action_play]">
      <xsl:call-template name="ext_warning">
        <xsl:with-param name="code" select="31002"/>
        <xsl:with-param name="message1" select="'action_play'"/>
      </xsl:call-template>
    </xsl:for-each>
    <xsl:for-each select="parts_module/object_table/dynamic_text_object_entry[contains(@src, '/') or contains(@src, '\')]">
      <xsl:call-template name="ext_error">
        <xsl:with-param name="code" select="35004"/>
      </xsl:call-template>
    </xsl:for-each>
  </xsl:template>

  <!-- Context: text_data. -->
  <xsl:template name="validate_content">
    <xsl:param name="file_name" select="''"/>
    <xsl:for-each select="text_default_attribute/line_breaking_method | text_body//key_entry | text_body//mask">
      <xsl:call-template name="ext_warning">
        <xsl:with-param name="code" select="31002"/>
        <xsl:with-param name="file_name" select="$file_name"/>
        <xsl:with-param name="message1" select="name()"/>
      </xsl:call-template>
    </xsl:for-each>
    <xsl:for-each select="text_body//page_break[@turning_page_control]">
      <xsl:call-template name="ext_warning">
        <xsl:with-param name="code" select="31003"/>
        <xsl:with-param name="file_name" select="$file_name"/>
        <xsl:with-param name="message1" select="'turning_page_control'"/>
        <xsl:with-param name="message2" select="'page_break'"/>
      </xsl:call-template>
    </xsl:for-each>
  </xsl:template>

</xsl:stylesheet>
)xmdf";

// bvf and text_data have fixed content: book_info, body_module and parts_module are optional but
// must come in that order, and text_body is required, after any text_default_attribute. Other
// elements are ANY, which admits text and declared elements in any order but still rejects
// undeclared ones, or EMPTY for br, hr and page_break. Attributes are CDATA and IMPLIED
// throughout: the parser supplies no defaults, the stylesheets must cope with missing values, and
// ids are not checked for uniqueness. An element or attribute that a stylesheet begins to read
// must also be declared here, or a source using it fails validation.
const char kText10[] = R"xmdf(<?xml version="1.0" encoding="UTF-8"?>
<!-- The XMDF document type: the elements of "main.xml" (root bvf) and of
     the text objects (root text_data). Sound, flip animation, search page,
     movie and comic objects are not declared: a source that uses them
     fails validation. -->

<!ELEMENT bvf (book_info?, body_module?, parts_module?)>
<!ATTLIST bvf
  id CDATA #IMPLIED
  version CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT book_info ANY>
<!ATTLIST book_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT title_info ANY>
<!ATTLIST title_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT series_title ANY>
<!ATTLIST series_title
  id CDATA #IMPLIED
  reading CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT title ANY>
<!ATTLIST title
  id CDATA #IMPLIED
  reading CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT subtitle ANY>
<!ATTLIST subtitle
  id CDATA #IMPLIED
  reading CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT edition_info ANY>
<!ATTLIST edition_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT title_other_info ANY>
<!ATTLIST title_other_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT author_info ANY>
<!ATTLIST author_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT author ANY>
<!ATTLIST author
  id CDATA #IMPLIED
  role CDATA #IMPLIED
  reading CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT author_other_info ANY>
<!ATTLIST author_other_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT publisher_info ANY>
<!ATTLIST publisher_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT publisher ANY>
<!ATTLIST publisher
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT publisher_name ANY>
<!ATTLIST publisher_name
  id CDATA #IMPLIED
  reading CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT publisher_office ANY>
<!ATTLIST publisher_office
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT publisher_other_info ANY>
<!ATTLIST publisher_other_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT seller_info ANY>
<!ATTLIST seller_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT seller ANY>
<!ATTLIST seller
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT seller_name ANY>
<!ATTLIST seller_name
  id CDATA #IMPLIED
  reading CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT seller_office ANY>
<!ATTLIST seller_office
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT seller_other_info ANY>
<!ATTLIST seller_other_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT book_id_info ANY>
<!ATTLIST book_id_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT book_id ANY>
<!ATTLIST book_id
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT classification_info ANY>
<!ATTLIST classification_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT classification ANY>
<!ATTLIST classification
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT rating ANY>
<!ATTLIST rating
  id CDATA #IMPLIED
  adult CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT publication_place ANY>
<!ATTLIST publication_place
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT publication_date_info ANY>
<!ATTLIST publication_date_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT publication_date ANY>
<!ATTLIST publication_date
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT net_price_info ANY>
<!ATTLIST net_price_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT net_price ANY>
<!ATTLIST net_price
  id CDATA #IMPLIED
  currency CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT book_abstract ANY>
<!ATTLIST book_abstract
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT front_cover_image ANY>
<!ATTLIST front_cover_image
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT spine_cover_image ANY>
<!ATTLIST spine_cover_image
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT keyword_list ANY>
<!ATTLIST keyword_list
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT other_book_info ANY>
<!ATTLIST other_book_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT body_module ANY>
<!ATTLIST body_module
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT flow_type_body ANY>
<!ATTLIST flow_type_body
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT flow_entry ANY>
<!ATTLIST flow_entry
  id CDATA #IMPLIED
  flow_id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT flow_default_attribute ANY>
<!ATTLIST flow_default_attribute
  id CDATA #IMPLIED
  baseline CDATA #IMPLIED
  valign CDATA #IMPLIED
  align CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT flow_default_size ANY>
<!ATTLIST flow_default_size
  id CDATA #IMPLIED
  letter_spacing CDATA #IMPLIED
  line_pitch CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT flow_default_font ANY>
<!ATTLIST flow_default_font
  id CDATA #IMPLIED
  fontname CDATA #IMPLIED
  fontsize CDATA #IMPLIED
  bold_flag CDATA #IMPLIED
  color CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT flow_default_background ANY>
<!ATTLIST flow_default_background
  id CDATA #IMPLIED
  color CDATA #IMPLIED
  src CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT flow_default_line_breaking_method ANY>
<!ATTLIST flow_default_line_breaking_method
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT flow_default_kinsoku ANY>
<!ATTLIST flow_default_kinsoku
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT flow_data ANY>
<!ATTLIST flow_data
  id CDATA #IMPLIED
  flow_id CDATA #IMPLIED
  body_id CDATA #IMPLIED
  turning_page_control CDATA #IMPLIED
  head_button_control CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT event_info ANY>
<!ATTLIST event_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT event ANY>
<!ATTLIST event
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT trigger ANY>
<!ATTLIST trigger
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT trigger_pointer ANY>
<!ATTLIST trigger_pointer
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT action ANY>
<!ATTLIST action
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT action_play ANY>
<!ATTLIST action_play
  id CDATA #IMPLIED
  src CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT action_page_jump ANY>
<!ATTLIST action_page_jump
  id CDATA #IMPLIED
  page_id CDATA #IMPLIED
  center CDATA #IMPLIED
  book CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT special_page_link ANY>
<!ATTLIST special_page_link
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT special_page ANY>
<!ATTLIST special_page
  id CDATA #IMPLIED
  title CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT search_table ANY>
<!ATTLIST search_table
  id CDATA #IMPLIED
  src CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT search_table_def ANY>
<!ATTLIST search_table_def
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT enable_key_type ANY>
<!ATTLIST enable_key_type
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT key_normalization ANY>
<!ATTLIST key_normalization
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT parts_module ANY>
<!ATTLIST parts_module
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT object_table ANY>
<!ATTLIST object_table
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT dynamic_text_object_entry ANY>
<!ATTLIST dynamic_text_object_entry
  id CDATA #IMPLIED
  object_id CDATA #IMPLIED
  src CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT text_data (text_default_attribute?, text_body)>
<!ATTLIST text_data
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT text_default_attribute ANY>
<!ATTLIST text_default_attribute
  id CDATA #IMPLIED
  baseline CDATA #IMPLIED
  valign CDATA #IMPLIED
  align CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT text_default_font ANY>
<!ATTLIST text_default_font
  id CDATA #IMPLIED
  fontname CDATA #IMPLIED
  fontsize CDATA #IMPLIED
  color CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT text_default_background ANY>
<!ATTLIST text_default_background
  id CDATA #IMPLIED
  color CDATA #IMPLIED
  src CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT text_default_background_music ANY>
<!ATTLIST text_default_background_music
  id CDATA #IMPLIED
  src CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT line_breaking_method ANY>
<!ATTLIST line_breaking_method
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT kinsoku ANY>
<!ATTLIST kinsoku
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT text_body ANY>
<!ATTLIST text_body
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT p ANY>
<!ATTLIST p
  id CDATA #IMPLIED
  top CDATA #IMPLIED
  bottom CDATA #IMPLIED
  align CDATA #IMPLIED
  top_line_indent CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT scrolling_text ANY>
<!ATTLIST scrolling_text
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT br EMPTY>
<!ATTLIST br
  id CDATA #IMPLIED
  clear CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT hr EMPTY>
<!ATTLIST hr
  id CDATA #IMPLIED
  size CDATA #IMPLIED
  length CDATA #IMPLIED
  align CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT font ANY>
<!ATTLIST font
  id CDATA #IMPLIED
  base CDATA #IMPLIED
  size CDATA #IMPLIED
  face CDATA #IMPLIED
  color CDATA #IMPLIED
  opacity CDATA #IMPLIED
  bold CDATA #IMPLIED
  underline CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT horizontal ANY>
<!ATTLIST horizontal
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT mask ANY>
<!ATTLIST mask
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT char_id ANY>
<!ATTLIST char_id
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT ruby ANY>
<!ATTLIST ruby
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT rbase ANY>
<!ATTLIST rbase
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT rtop ANY>
<!ATTLIST rtop
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT key_entry ANY>
<!ATTLIST key_entry
  id CDATA #IMPLIED
  key CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT key_item ANY>
<!ATTLIST key_item
  id CDATA #IMPLIED
  key CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT page_break EMPTY>
<!ATTLIST page_break
  id CDATA #IMPLIED
  turning_page_control CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT object ANY>
<!ATTLIST object
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  src CDATA #IMPLIED
  align CDATA #IMPLIED
  char_id CDATA #IMPLIED
  width CDATA #IMPLIED
  height CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT personal_name ANY>
<!ATTLIST personal_name
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT first_name ANY>
<!ATTLIST first_name
  id CDATA #IMPLIED
  reading CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT middle_name ANY>
<!ATTLIST middle_name
  id CDATA #IMPLIED
  reading CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT last_name ANY>
<!ATTLIST last_name
  id CDATA #IMPLIED
  reading CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT address_info ANY>
<!ATTLIST address_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT postal_code ANY>
<!ATTLIST postal_code
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT zipcode ANY>
<!ATTLIST zipcode
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT address ANY>
<!ATTLIST address
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT telephone ANY>
<!ATTLIST telephone
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT fax ANY>
<!ATTLIST fax
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT mail_address ANY>
<!ATTLIST mail_address
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT website ANY>
<!ATTLIST website
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT address_other_info ANY>
<!ATTLIST address_other_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT keyword ANY>
<!ATTLIST keyword
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT organization_name ANY>
<!ATTLIST organization_name
  id CDATA #IMPLIED
  reading CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT permission_info ANY>
<!ATTLIST permission_info
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT print_permission ANY>
<!ATTLIST print_permission
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT copy_permission ANY>
<!ATTLIST copy_permission
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT external_char ANY>
<!ATTLIST external_char
  id CDATA #IMPLIED
  alt_img CDATA #IMPLIED
  alt_vimg CDATA #IMPLIED
  alt CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT yoko ANY>
<!ATTLIST yoko
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT top_prohibit_char ANY>
<!ATTLIST top_prohibit_char
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT end_prohibit_char ANY>
<!ATTLIST end_prohibit_char
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT hanging_char ANY>
<!ATTLIST hanging_char
  id CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
<!ELEMENT protection ANY>
<!ATTLIST protection
  id CDATA #IMPLIED
  type CDATA #IMPLIED
  xml:lang CDATA #IMPLIED>
)xmdf";

}  // namespace

// The names must equal the href values in the texts: content_transformer.xsl, for one, imports
// validation_xml.xsl and includes tag_mapping.xsl, so renaming an entry means changing each href
// to it. Three entries have a template for the document root and are run directly:
// content_transformer.xsl, opfgenerate.xsl and NCXGeneration.xsl. The rest only supply templates
// and variables to those. An entry more than kXMDFStylesheetCount does not compile, but one fewer
// does and leaves a zeroed element at the end, so the count must change with the list. The entries
// refer to arrays of static storage, valid until the program ends.
const VXMEmbeddedText kXMDFStylesheets[kXMDFStylesheetCount] = {
    {"configure_style.xsl", kText0},
    {"content_transformer.xsl", kText1},
    {"GenericUtils.xsl", kText2},
    {"manifest.xsl", kText3},
    {"metadata.xsl", kText4},
    {"opfgenerate.xsl", kText5},
    {"spine.xsl", kText6},
    {"tag_mapping.xsl", kText7},
    {"NCXGeneration.xsl", kText8},
    {"validation_xml.xsl", kText9},
};

// Gives other files access to an array that the unnamed namespace keeps local to this one. The
// text has static storage, so the pointer stays valid for the whole run and nobody frees it. A
// const at namespace scope is itself local to its file unless an extern declaration came before,
// so the header has to be included above for the name to be reachable elsewhere.
const char* const kXMDFDocumentType = kText10;
// Taken from the array kText10, whose sizeof is its full byte count; sizeof of the pointer
// kXMDFDocumentType would give only the size of a pointer. The 1 removed is the terminating null,
// which would be an illegal character in the XML: a text "abc" has sizeof 4 and length 3. The
// value is a compile-time constant, so it follows every edit of the text and is ready before any
// dynamic initialization in other files.
const std::size_t kXMDFDocumentTypeLength = sizeof(kText10) - 1;
