<?xml version="1.0" encoding="UTF-8"?>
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
