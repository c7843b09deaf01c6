<?xml version="1.0" encoding="UTF-8"?>
<!-- The elements of an FB2 body as HTML. -->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:fb="http://www.gribuser.ru/xml/fictionbook/2.0"
    xmlns:xlink="http://www.w3.org/1999/xlink"
    xmlns:external="http://ExternalFunction.xalan-c++.xml.apache.org"
    xmlns="http://www.w3.org/1999/xhtml"
    exclude-result-prefixes="fb xlink external">

  <!-- Attributes copied under their own name. -->
  <xsl:template name="copy_id_style">
    <xsl:if test="@id">
      <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
    </xsl:if>
    <xsl:if test="@style">
      <xsl:attribute name="style"><xsl:value-of select="@style"/></xsl:attribute>
    </xsl:if>
  </xsl:template>

  <xsl:template match="fb:body">
    <div>
      <xsl:attribute name="class">
        <xsl:value-of select="$BODY_CLASS"/>
        <xsl:if test="@name">
          <xsl:value-of select="concat(' ', @name)"/>
        </xsl:if>
      </xsl:attribute>
      <xsl:if test="@name">
        <xsl:attribute name="name"><xsl:value-of select="@name"/></xsl:attribute>
      </xsl:if>
      <xsl:apply-templates/>
    </div>
  </xsl:template>

  <xsl:template match="fb:body/fb:image | fb:section/fb:image">
    <div class="divEnclosingImg">
      <xsl:call-template name="img"/>
    </div>
  </xsl:template>

  <xsl:template match="fb:image">
    <xsl:call-template name="img"/>
  </xsl:template>

  <xsl:template name="img">
    <xsl:variable name="id" select="substring(@xlink:href, 2)"/>
    <xsl:variable name="binary" select="/fb:FictionBook/fb:binary[@id = $id][1]"/>
    <xsl:if test="not($binary)">
      <xsl:if test="external:set_warning(32003, $filename, 0, $id, '')"/>
    </xsl:if>
    <img class="imageType"
         src="{concat('data:', $binary/@content-type, ';base64,', string($binary))}">
      <xsl:if test="@id">
        <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="@alt">
        <xsl:attribute name="alt"><xsl:value-of select="@alt"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="@title">
        <xsl:attribute name="title"><xsl:value-of select="@title"/></xsl:attribute>
      </xsl:if>
    </img>
  </xsl:template>

  <xsl:template match="fb:title">
    <div class="{$TITLE_CLASS}">
      <xsl:apply-templates/>
    </div>
  </xsl:template>

  <xsl:template match="fb:section/fb:title/fb:p | fb:body/fb:title/fb:p">
    <h2 class="pType">
      <xsl:if test="@style">
        <xsl:attribute name="style"><xsl:value-of select="@style"/></xsl:attribute>
      </xsl:if>
      <xsl:attribute name="id">
        <xsl:choose>
          <xsl:when test="@id"><xsl:value-of select="@id"/></xsl:when>
          <xsl:when test="$unit_testing = 'true'"/>
          <xsl:otherwise><xsl:value-of select="generate-id()"/></xsl:otherwise>
        </xsl:choose>
      </xsl:attribute>
      <xsl:apply-templates/>
    </h2>
  </xsl:template>

  <xsl:template match="fb:poem/fb:title/fb:p">
    <h3 class="pType">
      <xsl:call-template name="copy_id_style"/>
      <xsl:apply-templates/>
    </h3>
  </xsl:template>

  <xsl:template match="fb:stanza/fb:title/fb:p">
    <h4 class="pType">
      <xsl:call-template name="copy_id_style"/>
      <xsl:apply-templates/>
    </h4>
  </xsl:template>

  <xsl:template match="fb:p">
    <p class="pType">
      <xsl:call-template name="copy_id_style"/>
      <xsl:apply-templates/>
    </p>
  </xsl:template>

  <xsl:template match="fb:subtitle">
    <h4 class="subtitleType">
      <xsl:call-template name="copy_id_style"/>
      <xsl:apply-templates/>
    </h4>
  </xsl:template>

  <!-- The length of a paragraph's line: every text run at its normalised
       length. The runs are halved on each call, so that the depth of the
       recursion grows with the logarithm of their number. -->
  <xsl:template name="line_length">
    <xsl:param name="runs"/>
    <xsl:variable name="count" select="count($runs)"/>
    <xsl:choose>
      <xsl:when test="$count = 0">0</xsl:when>
      <xsl:when test="$count = 1">
        <xsl:value-of select="string-length(normalize-space($runs[1]))"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:variable name="half" select="floor($count div 2)"/>
        <xsl:variable name="left">
          <xsl:call-template name="line_length">
            <xsl:with-param name="runs" select="$runs[position() &lt;= $half]"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:variable name="right">
          <xsl:call-template name="line_length">
            <xsl:with-param name="runs" select="$runs[position() &gt; $half]"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:value-of select="number($left) + number($right)"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The longest line of the paragraphs, halved the same way; a line of
       at least the line's characters may be given as that many. -->
  <xsl:template name="longest_line">
    <xsl:param name="paragraphs"/>
    <xsl:variable name="count" select="count($paragraphs)"/>
    <xsl:choose>
      <xsl:when test="$count = 0">0</xsl:when>
      <xsl:when test="$count = 1">
        <!-- Every character that is not blank counts, so a paragraph with
             a full line of them is long whatever its runs; otherwise only
             its few runs that are not blank are measured. -->
        <xsl:variable name="solid"
            select="string-length(translate(string($paragraphs[1]), ' &#9;&#10;&#13;', ''))"/>
        <xsl:choose>
          <xsl:when test="$solid &gt;= $LINE_CHARACTERS">
            <xsl:value-of select="$solid"/>
          </xsl:when>
          <xsl:otherwise>
            <xsl:call-template name="line_length">
              <xsl:with-param name="runs"
                  select="$paragraphs[1]//text()[normalize-space(.) != '']"/>
            </xsl:call-template>
          </xsl:otherwise>
        </xsl:choose>
      </xsl:when>
      <xsl:otherwise>
        <xsl:variable name="half" select="floor($count div 2)"/>
        <xsl:variable name="left">
          <xsl:call-template name="longest_line">
            <xsl:with-param name="paragraphs" select="$paragraphs[position() &lt;= $half]"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:variable name="right">
          <xsl:call-template name="longest_line">
            <xsl:with-param name="paragraphs" select="$paragraphs[position() &gt; $half]"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:choose>
          <xsl:when test="number($left) &gt;= number($right)">
            <xsl:value-of select="$left"/>
          </xsl:when>
          <xsl:otherwise><xsl:value-of select="$right"/></xsl:otherwise>
        </xsl:choose>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="fb:epigraph">
    <xsl:variable name="longest">
      <xsl:call-template name="longest_line">
        <xsl:with-param name="paragraphs" select="fb:p"/>
      </xsl:call-template>
    </xsl:variable>
    <div>
      <xsl:if test="@id">
        <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
      </xsl:if>
      <xsl:attribute name="class">
        <xsl:choose>
          <xsl:when test="number($longest) &lt; $LINE_CHARACTERS">epigraphType epigraphCenterAlignType</xsl:when>
          <xsl:otherwise>epigraphType epigraphLeftAlignType</xsl:otherwise>
        </xsl:choose>
      </xsl:attribute>
      <xsl:apply-templates/>
    </div>
  </xsl:template>

  <xsl:template match="fb:body/fb:section">
    <section class="sectionType">
      <xsl:if test="@id">
        <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
      </xsl:if>
      <xsl:apply-templates/>
    </section>
    <div style="page-break-after:always">
      <xsl:comment>Hack for chrome</xsl:comment>
    </div>
  </xsl:template>

  <xsl:template match="fb:section">
    <section class="sectionType">
      <xsl:if test="@id">
        <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
      </xsl:if>
      <xsl:apply-templates/>
    </section>
  </xsl:template>

  <xsl:template match="fb:empty-line">
    <br/>
  </xsl:template>

  <xsl:template match="fb:poem">
    <div class="poemType">
      <xsl:if test="@id">
        <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
      </xsl:if>
      <xsl:apply-templates select="fb:title | fb:epigraph | fb:stanza"/>
      <xsl:for-each select="fb:text-author">
        <xsl:call-template name="author_line">
          <xsl:with-param name="date" select="../fb:date[1]"/>
        </xsl:call-template>
      </xsl:for-each>
    </div>
  </xsl:template>

  <xsl:template match="fb:stanza">
    <div class="stanzaType">
      <xsl:apply-templates/>
    </div>
  </xsl:template>

  <xsl:template match="fb:v">
    <span class="vType">
      <xsl:call-template name="copy_id_style"/>
      <xsl:apply-templates/>
    </span>
    <br/>
  </xsl:template>

  <xsl:template match="fb:text-author">
    <xsl:call-template name="author_line"/>
  </xsl:template>

  <!-- An author line: "— " in front unless the text starts with a hyphen,
       and the poem's date behind it. -->
  <xsl:template name="author_line">
    <xsl:param name="date" select="/.."/>
    <xsl:variable name="hyphen">
      <xsl:call-template name="starts_with_hyphen">
        <xsl:with-param name="text" select="string(.)"/>
      </xsl:call-template>
    </xsl:variable>
    <div class="authorType">
      <p>
        <xsl:if test="$hyphen != '1'">
          <xsl:text>&#x2014; </xsl:text>
        </xsl:if>
        <xsl:apply-templates/>
        <xsl:if test="$date">
          <span class="dateType">
            <xsl:text>, </xsl:text>
            <xsl:call-template name="date_text">
              <xsl:with-param name="date" select="$date"/>
            </xsl:call-template>
          </span>
        </xsl:if>
      </p>
    </div>
  </xsl:template>

  <xsl:template match="fb:date">
    <xsl:call-template name="date_text">
      <xsl:with-param name="date" select="."/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template match="fb:cite">
    <div class="citeType">
      <xsl:if test="@id">
        <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
      </xsl:if>
      <xsl:apply-templates/>
    </div>
  </xsl:template>

  <xsl:template match="fb:strong">
    <strong><xsl:apply-templates/></strong>
  </xsl:template>

  <xsl:template match="fb:emphasis">
    <em><xsl:apply-templates/></em>
  </xsl:template>

  <xsl:template match="fb:style">
    <span class="styleType">
      <xsl:if test="@name">
        <xsl:attribute name="name"><xsl:value-of select="@name"/></xsl:attribute>
      </xsl:if>
      <xsl:apply-templates/>
    </span>
  </xsl:template>

  <xsl:template match="fb:a">
    <a href="{@xlink:href}" class="linkType">
      <xsl:if test="@type">
        <xsl:attribute name="type"><xsl:value-of select="@type"/></xsl:attribute>
      </xsl:if>
      <xsl:choose>
        <xsl:when test="@type = 'note'">
          <sup><xsl:apply-templates/></sup>
        </xsl:when>
        <xsl:otherwise><xsl:apply-templates/></xsl:otherwise>
      </xsl:choose>
    </a>
  </xsl:template>

  <xsl:template match="fb:table">
    <table class="tableType" style="{concat(@style, substring(';', 1, string-length(@style) &gt; 0))}">
      <xsl:if test="@id">
        <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
      </xsl:if>
      <xsl:apply-templates/>
    </table>
  </xsl:template>

  <xsl:template match="fb:tr">
    <tr>
      <xsl:if test="@align">
        <xsl:attribute name="style">
          <xsl:value-of select="concat('text-align:', @align, ';')"/>
        </xsl:attribute>
      </xsl:if>
      <xsl:apply-templates/>
    </tr>
  </xsl:template>

  <xsl:template match="fb:td | fb:th">
    <xsl:element name="{local-name()}">
      <xsl:if test="@id">
        <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="@colspan">
        <xsl:attribute name="colspan"><xsl:value-of select="@colspan"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="@rowspan">
        <xsl:attribute name="rowspan"><xsl:value-of select="@rowspan"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="@style or @align or @valign">
        <xsl:attribute name="style">
          <xsl:if test="@style"><xsl:value-of select="concat(@style, ';')"/></xsl:if>
          <xsl:if test="@align">
            <xsl:value-of select="concat('text-align:', @align, ';')"/>
          </xsl:if>
          <xsl:if test="@valign">
            <xsl:value-of select="concat('vertical-align:', @valign, ';')"/>
          </xsl:if>
        </xsl:attribute>
      </xsl:if>
      <xsl:apply-templates/>
    </xsl:element>
  </xsl:template>

  <xsl:template match="fb:annotation">
    <div class="annotationType">
      <xsl:if test="@id">
        <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
      </xsl:if>
      <xsl:apply-templates/>
    </div>
  </xsl:template>

  <xsl:template match="fb:sub">
    <sub><xsl:apply-templates/></sub>
  </xsl:template>

  <xsl:template match="fb:sup">
    <sup><xsl:apply-templates/></sup>
  </xsl:template>

  <xsl:template match="fb:code">
    <code><xsl:apply-templates/></code>
  </xsl:template>

  <xsl:template match="fb:strikethrough">
    <strike><xsl:apply-templates/></strike>
  </xsl:template>
</xsl:stylesheet>
