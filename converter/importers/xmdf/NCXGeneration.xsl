<?xml version="1.0" encoding="UTF-8"?>
<!-- The NCX of an XMDF book from "special_link_file.xml": one navigation
     point per special page link. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns="http://www.daisy.org/z3986/2005/ncx/">

  <xsl:output method="xml" encoding="UTF-8" indent="yes"
      doctype-public="-//NISO//DTD ncx 2005-1//EN"
      doctype-system="http://www.daisy.org/z3986/2005/ncx-2005-1.dtd"/>

  <xsl:template match="/">
    <ncx version="2005-1" xml:lang="en-US">
      <navMap>
        <xsl:for-each select="special_links/special_link">
          <navPoint>
            <navLabel><text><xsl:value-of select="@title"/></text></navLabel>
            <content src="{@target}"/>
          </navPoint>
        </xsl:for-each>
      </navMap>
    </ncx>
  </xsl:template>

</xsl:stylesheet>
