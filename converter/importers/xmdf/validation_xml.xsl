<?xml version="1.0" encoding="UTF-8"?>
<!-- Warnings and errors for the XMDF markup the conversion does not
     support. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

  <xsl:import href="GenericUtils.xsl"/>

  <!-- Context: bvf. -->
  <xsl:template name="validate_opf">
    <xsl:if test="body_module/flow_type_body/search_table">
      <xsl:call-template name="ext_warning">
        <xsl:with-param name="code" select="31002"/>
        <xsl:with-param name="message1" select="'search_table'"/>
      </xsl:call-template>
    </xsl:if>
    <xsl:for-each select="body_module/flow_type_body/flow_data">
      <xsl:if test="@turning_page_control">
        <xsl:call-template name="ext_warning">
          <xsl:with-param name="code" select="31003"/>
          <xsl:with-param name="message1" select="'turning_page_control'"/>
          <xsl:with-param name="message2" select="'flow_data'"/>
        </xsl:call-template>
      </xsl:if>
      <xsl:if test="@head_button_control">
        <xsl:call-template name="ext_warning">
          <xsl:with-param name="code" select="31003"/>
          <xsl:with-param name="message1" select="'head_button_control'"/>
          <xsl:with-param name="message2" select="'flow_data'"/>
        </xsl:call-template>
      </xsl:if>
    </xsl:for-each>
    <xsl:for-each select="body_module//event[.//action_play]">
      <xsl:call-template name="ext_warning">
        <xsl:with-param name="code" select="31002"/>
        <xsl:with-param name="message1" select="'action_play'"/>
      </xsl:call-template>
    </xsl:for-each>
    <xsl:for-each select="parts_module/object_table/dynamic_text_object_entry[contains(@src, '/') or contains(@src, '\')]">
      <xsl:call-template name="ext_error">
        <xsl:with-param name="code" select="35004"/>
      </xsl:call-template>
    </xsl:for-each>
  </xsl:template>

  <!-- Context: text_data. -->
  <xsl:template name="validate_content">
    <xsl:param name="file_name" select="''"/>
    <xsl:for-each select="text_default_attribute/line_breaking_method | text_body//key_entry | text_body//mask">
      <xsl:call-template name="ext_warning">
        <xsl:with-param name="code" select="31002"/>
        <xsl:with-param name="file_name" select="$file_name"/>
        <xsl:with-param name="message1" select="name()"/>
      </xsl:call-template>
    </xsl:for-each>
    <xsl:for-each select="text_body//page_break[@turning_page_control]">
      <xsl:call-template name="ext_warning">
        <xsl:with-param name="code" select="31003"/>
        <xsl:with-param name="file_name" select="$file_name"/>
        <xsl:with-param name="message1" select="'turning_page_control'"/>
        <xsl:with-param name="message2" select="'page_break'"/>
      </xsl:call-template>
    </xsl:for-each>
  </xsl:template>

</xsl:stylesheet>
