<?xml version="1.0" encoding="UTF-8"?>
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
