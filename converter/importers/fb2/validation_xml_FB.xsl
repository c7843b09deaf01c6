<?xml version="1.0" encoding="UTF-8"?>
<!-- Checks of the FB2 document that its schema cannot express. -->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:fb="http://www.gribuser.ru/xml/fictionbook/2.0"
    xmlns:external="http://ExternalFunction.xalan-c++.xml.apache.org"
    exclude-result-prefixes="fb external">

  <!-- Gives "true" when the package can be written. -->
  <xsl:template name="validate_fb2">
    <xsl:variable name="description" select="/fb:FictionBook/fb:description"/>
    <xsl:if test="count($description/fb:document-info/fb:id) &gt; 1">
      <xsl:if test="external:set_warning(32002, '', 0, '', '')"/>
    </xsl:if>
    <xsl:choose>
      <xsl:when test="count($description/fb:title-info/fb:book-title) = 1 and
                      count($description/fb:title-info/fb:lang) = 1">true</xsl:when>
      <xsl:otherwise>
        <xsl:if test="external:set_error(36004, '', 0, '', '')"/>
        <xsl:text>false</xsl:text>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
