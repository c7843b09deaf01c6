<?xml version="1.0" encoding="UTF-8"?>
<!-- The package document of an FB2 book. -->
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
  <xsl:import href="validation_xml_FB.xsl"/>
  <xsl:include href="manifest_FB.xsl"/>
  <xsl:include href="metadata_FB.xsl"/>
  <xsl:include href="spine_FB.xsl"/>

  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:param name="originalfile" select="''"/>
  <xsl:param name="unit_testing" select="'false'"/>

  <xsl:template match="/">
    <xsl:apply-templates select="fb:FictionBook"/>
  </xsl:template>

  <xsl:template match="fb:FictionBook">
    <xsl:variable name="valid">
      <xsl:call-template name="validate_fb2"/>
    </xsl:variable>
    <xsl:if test="$valid = 'true'">
      <package unique-identifier="uid">
        <xsl:call-template name="metadata"/>
        <xsl:call-template name="manifest"/>
        <xsl:call-template name="spine"/>
      </package>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
