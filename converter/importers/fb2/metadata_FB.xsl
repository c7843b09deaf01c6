<?xml version="1.0" encoding="UTF-8"?>
<!-- The metadata section of the package document. -->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:fb="http://www.gribuser.ru/xml/fictionbook/2.0"
    xmlns:xlink="http://www.w3.org/1999/xlink"
    xmlns:external="http://ExternalFunction.xalan-c++.xml.apache.org"
    xmlns:dc="http://purl.org/dc/elements/1.0/"
    xmlns:opf="http://www.idpf.org/2007/opf"
    xmlns="http://www.idpf.org/2007/opf"
    exclude-result-prefixes="fb xlink external">

  <xsl:import href="generic_utils_FB.xsl"/>

  <xsl:template name="metadata">
    <xsl:variable name="title_info" select="/fb:FictionBook/fb:description/fb:title-info"/>
    <xsl:variable name="document_info" select="/fb:FictionBook/fb:description/fb:document-info"/>
    <metadata>
      <xsl:for-each select="$title_info/fb:genre">
        <dc:type><xsl:value-of select="."/></dc:type>
      </xsl:for-each>
      <xsl:for-each select="$title_info/fb:author">
        <dc:creator opf:role="aut">
          <xsl:call-template name="person_name">
            <xsl:with-param name="person" select="."/>
          </xsl:call-template>
        </dc:creator>
      </xsl:for-each>
      <xsl:for-each select="$title_info/fb:book-title[1]">
        <dc:title><xsl:value-of select="."/></dc:title>
      </xsl:for-each>
      <xsl:for-each select="$title_info/fb:annotation[1]
          [not(fb:poem or fb:cite or fb:subtitle or fb:table or fb:empty-line)]">
        <dc:description>
          <xsl:for-each select="fb:p">
            <p><xsl:value-of select="."/></p>
          </xsl:for-each>
        </dc:description>
      </xsl:for-each>
      <xsl:for-each select="$title_info/fb:keywords[1]">
        <dc:subject><xsl:value-of select="."/></dc:subject>
      </xsl:for-each>
      <xsl:for-each select="$title_info/fb:date[1]">
        <dc:date>
          <xsl:call-template name="date_text">
            <xsl:with-param name="date" select="."/>
          </xsl:call-template>
        </dc:date>
      </xsl:for-each>
      <xsl:for-each select="$title_info/fb:lang[1]">
        <dc:language><xsl:value-of select="."/></dc:language>
      </xsl:for-each>
      <xsl:for-each select="$document_info/fb:id[1]">
        <dc:identifier id="uid"><xsl:value-of select="."/></dc:identifier>
      </xsl:for-each>
      <xsl:for-each select="$document_info/fb:publisher">
        <dc:publisher>
          <xsl:call-template name="person_name">
            <xsl:with-param name="person" select="."/>
          </xsl:call-template>
        </dc:publisher>
      </xsl:for-each>
      <xsl:for-each select="/fb:FictionBook/fb:description/fb:publish-info/fb:isbn">
        <dc:source><xsl:value-of select="concat('urn:isbn:', .)"/></dc:source>
      </xsl:for-each>
    </metadata>
  </xsl:template>
</xsl:stylesheet>
