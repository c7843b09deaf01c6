<?xml version="1.0" encoding="UTF-8"?>
<!-- The navigation document of the converted book, from "fb2.html": one
     entry per titled body and section; an untitled section is left out with
     the sections inside it. -->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:h="http://www.w3.org/1999/xhtml"
    xmlns:epub="http://www.idpf.org/2007/ops"
    xmlns:external="http://ExternalFunction.xalan-c++.xml.apache.org"
    xmlns="http://www.w3.org/1999/xhtml"
    exclude-result-prefixes="h external">

  <xsl:import href="generic_utils_FB.xsl"/>

  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:param name="unit_testing" select="'false'"/>

  <xsl:template match="/">
    <html>
      <head>
        <style>li { list-style:none; }</style>
      </head>
      <body>
        <nav epub:type="{$TOC_NAV_TYPE}">
          <ol>
            <xsl:apply-templates
                select="h:html/h:body/h:div[starts-with(@class, $BODY_CLASS)]" mode="nav"/>
          </ol>
        </nav>
      </body>
    </html>
  </xsl:template>

  <!-- The title paragraphs of a body or section. -->
  <xsl:template name="has_title">
    <xsl:if test="h:div[@class = $TITLE_CLASS]/h:h2[normalize-space(.) != '']">1</xsl:if>
  </xsl:template>

  <xsl:template match="h:div | h:section" mode="nav">
    <xsl:variable name="titled">
      <xsl:call-template name="has_title"/>
    </xsl:variable>
    <xsl:choose>
      <xsl:when test="$titled = '1'">
        <li>
          <xsl:variable name="title" select="h:div[@class = $TITLE_CLASS][h:h2]"/>
          <xsl:for-each select="$title/h:h2">
            <a href="{concat($CONTENT_FILE, '#', @id)}">
              <xsl:apply-templates mode="link"/>
            </a>
          </xsl:for-each>
          <xsl:for-each select="$title/h:br">
            <br/>
          </xsl:for-each>
          <xsl:if test="h:section[h:div[@class = $TITLE_CLASS]/h:h2[normalize-space(.) != '']]">
            <ol>
              <xsl:apply-templates select="h:section" mode="nav"/>
            </ol>
          </xsl:if>
        </li>
      </xsl:when>
      <xsl:when test="self::h:div">
        <xsl:apply-templates select="h:section" mode="nav"/>
      </xsl:when>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="h:br | h:strong | h:em | h:span | h:strike | h:sub | h:sup | h:code"
                mode="link">
    <xsl:element name="{local-name()}">
      <xsl:apply-templates mode="link"/>
    </xsl:element>
  </xsl:template>

  <xsl:template match="h:a" mode="link">
    <a href="{@href}">
      <xsl:apply-templates mode="link"/>
    </a>
  </xsl:template>

  <xsl:template match="*" mode="link">
    <xsl:apply-templates mode="link"/>
  </xsl:template>
</xsl:stylesheet>
