<?xml version="1.0" encoding="UTF-8"?>
<!-- The spine section of the package document: the one content file. -->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns="http://www.idpf.org/2007/opf">

  <xsl:template name="spine">
    <spine>
      <itemref idref="fb2.html"/>
    </spine>
  </xsl:template>
</xsl:stylesheet>
