<?xml version="1.0" encoding="UTF-8"?>
<!-- Constants and shared templates of the FB2 stylesheets. -->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:fb="http://www.gribuser.ru/xml/fictionbook/2.0"
    xmlns:xlink="http://www.w3.org/1999/xlink"
    xmlns:external="http://ExternalFunction.xalan-c++.xml.apache.org"
    exclude-result-prefixes="fb xlink external">

  <xsl:variable name="COVER_IMAGE_PROPERTY" select="'cover-image'"/>
  <xsl:variable name="TOC_NAV_TYPE" select="'toc'"/>
  <xsl:variable name="BODY_CLASS" select="'bodyType'"/>
  <xsl:variable name="TITLE_CLASS" select="'titleType'"/>
  <xsl:variable name="CONTENT_FILE" select="'fb2.html'"/>
  <xsl:variable name="PACKAGE_FILE" select="'content.opf'"/>
  <xsl:variable name="NAV_FILE" select="'nav.html'"/>
  <xsl:variable name="NAV_PROPERTY" select="'nav'"/>
  <xsl:variable name="HTML_MEDIA_TYPE" select="'application/xhtml+xml'"/>
  <xsl:variable name="FB2_MEDIA_TYPE" select="'application/x-fictionbook+xml'"/>
  <xsl:variable name="FB2_ZIP_MEDIA_TYPE" select="'application/x-fictionbook+zip'"/>
  <xsl:variable name="SOURCE_ID" select="'org_src'"/>
  <xsl:variable name="DEFAULT_CSS" select="'default_fb2.css'"/>
  <xsl:variable name="CSS_REL" select="'stylesheet'"/>
  <xsl:variable name="CSS_TYPE" select="'text/css'"/>
  <xsl:variable name="NOTES_BODY" select="'notes'"/>
  <xsl:variable name="LINE_BREAK_TOKEN" select="'LB'"/>
  <xsl:variable name="LINE_CHARACTERS" select="85"/>
  <xsl:variable name="HEURISTIC_CHARACTER" select="'C'"/>
  <xsl:variable name="HYPHENS" select="'&#x2012;&#x2013;-&#x2014;&#x2015;'"/>

  <!-- A person's name: last, middle and first name, one space between the
       ones that are not empty. -->
  <xsl:template name="person_name">
    <xsl:param name="person"/>
    <xsl:variable name="last" select="string($person/fb:last-name[1])"/>
    <xsl:variable name="middle" select="string($person/fb:middle-name[1])"/>
    <xsl:variable name="first" select="string($person/fb:first-name[1])"/>
    <xsl:value-of select="$last"/>
    <xsl:if test="$last != '' and ($middle != '' or $first != '')">
      <xsl:text> </xsl:text>
    </xsl:if>
    <xsl:value-of select="$middle"/>
    <xsl:if test="$middle != '' and $first != ''">
      <xsl:text> </xsl:text>
    </xsl:if>
    <xsl:value-of select="$first"/>
  </xsl:template>

  <!-- A date element's value attribute when not empty, else its text. -->
  <xsl:template name="date_text">
    <xsl:param name="date"/>
    <xsl:choose>
      <xsl:when test="string($date/@value) != ''">
        <xsl:value-of select="$date/@value"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="$date"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- "1" when the first character of text that is not blank is a hyphen. -->
  <xsl:template name="starts_with_hyphen">
    <xsl:param name="text"/>
    <xsl:variable name="first" select="substring(normalize-space($text), 1, 1)"/>
    <xsl:if test="$first != '' and contains($HYPHENS, $first)">1</xsl:if>
  </xsl:template>
</xsl:stylesheet>
