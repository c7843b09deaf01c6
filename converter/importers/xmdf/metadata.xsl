<?xml version="1.0" encoding="UTF-8"?>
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
