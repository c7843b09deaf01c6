<?xml version="1.0" encoding="UTF-8"?>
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
