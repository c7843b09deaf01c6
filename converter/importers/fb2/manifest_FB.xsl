<?xml version="1.0" encoding="UTF-8"?>
<!-- The manifest section of the package document; the cover image is
     written beside it. -->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:fb="http://www.gribuser.ru/xml/fictionbook/2.0"
    xmlns:xlink="http://www.w3.org/1999/xlink"
    xmlns:external="http://ExternalFunction.xalan-c++.xml.apache.org"
    xmlns="http://www.idpf.org/2007/opf"
    exclude-result-prefixes="fb xlink external">

  <xsl:import href="generic_utils_FB.xsl"/>

  <xsl:template name="manifest">
    <manifest>
      <item id="{$CONTENT_FILE}" href="{$CONTENT_FILE}" media-type="{$HTML_MEDIA_TYPE}"/>
      <item id="{$NAV_FILE}" href="{$NAV_FILE}" media-type="{$HTML_MEDIA_TYPE}"
            properties="{$NAV_PROPERTY}"/>
      <item id="{$SOURCE_ID}" href="{$originalfile}">
        <xsl:attribute name="media-type">
          <xsl:choose>
            <xsl:when test="substring($originalfile, string-length($originalfile) - 3) = '.zip'">
              <xsl:value-of select="$FB2_ZIP_MEDIA_TYPE"/>
            </xsl:when>
            <xsl:otherwise>
              <xsl:value-of select="$FB2_MEDIA_TYPE"/>
            </xsl:otherwise>
          </xsl:choose>
        </xsl:attribute>
      </item>
      <xsl:for-each
          select="/fb:FictionBook/fb:description/fb:title-info/fb:coverpage[1][fb:image]">
        <xsl:variable name="id" select="substring(fb:image[1]/@xlink:href, 2)"/>
        <xsl:variable name="binary" select="/fb:FictionBook/fb:binary[@id = $id][1]"/>
        <xsl:variable name="extension"
            select="external:write_b64(string($binary), string($binary/@content-type), $id)"/>
        <item id="{$id}" href="{concat($id, '.', $extension)}"
              media-type="{$binary/@content-type}" properties="{$COVER_IMAGE_PROPERTY}"/>
      </xsl:for-each>
    </manifest>
  </xsl:template>
</xsl:stylesheet>
