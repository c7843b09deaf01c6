// The FB2 import's embedded texts, made from the files of converter/importers/fb2
// (the test FB2EmbeddedTexts checks that they still match).
#include "converter/importers/FB2EmbeddedTexts.h"

namespace {

// The raw string opens directly before the XML declaration because a declaration is valid only at
// the very start of a document; a line break after the parenthesis would make the text fail to
// parse. The constants such as NOTES_BODY and DEFAULT_CSS come from the imported
// generic_utils_FB.xsl, and the element templates from the included tag_mapping_FB.xsl, which also
// reads the filename and unit_testing parameters declared here. Output escaping is off for the
// converted CSS so that a selector like "a > b" keeps its sign. The default sheet is linked after
// the book's own styles, so its rules win at equal specificity.
const char kText0[] = R"fb2t(<?xml version="1.0" encoding="UTF-8"?>
<!-- The whole FB2 book as one HTML file: the first body, then every body
     named "notes". -->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:fb="http://www.gribuser.ru/xml/fictionbook/2.0"
    xmlns:xlink="http://www.w3.org/1999/xlink"
    xmlns:external="http://ExternalFunction.xalan-c++.xml.apache.org"
    xmlns:epub="http://www.idpf.org/2007/ops"
    xmlns="http://www.w3.org/1999/xhtml"
    exclude-result-prefixes="fb xlink external epub">

  <xsl:import href="generic_utils_FB.xsl"/>
  <xsl:include href="tag_mapping_FB.xsl"/>

  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:param name="filename" select="''"/>
  <xsl:param name="basedir" select="''"/>
  <xsl:param name="unit_testing" select="'false'"/>

  <xsl:template match="/">
    <xsl:apply-templates select="fb:FictionBook"/>
  </xsl:template>

  <xsl:template match="fb:FictionBook">
    <html>
      <head>
        <xsl:for-each select="fb:stylesheet[@type = 'text/css']">
          <style>
            <xsl:value-of select="external:conv_to_html_css(string(.))"
                disable-output-escaping="yes"/>
          </style>
        </xsl:for-each>
        <link href="{$DEFAULT_CSS}" rel="{$CSS_REL}" type="{$CSS_TYPE}"/>
        <xsl:comment>Norvan FB2 converted file</xsl:comment>
      </head>
      <body>
        <xsl:apply-templates select="fb:body[1]"/>
        <xsl:apply-templates select="fb:body[@name = $NOTES_BODY]"/>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
)fb2t";

// The selectors depend on the class names that tag_mapping_FB.xsl writes, so a class renamed there
// must be renamed here. In that mapping h2 is a body or section title paragraph, h3 a poem title,
// and h4 a stanza title or a subtitle. An epigraph carries epigraphType plus one of the two
// alignment classes, and its author line combines both: the top margin of -0.8em comes from the
// first, the left margin of 20% or 50% from the second. The rule for p inside titleType beats the
// later plain p rule because a class selector is more specific, whatever the order.
const char kText1[] = R"fb2t(h2 { font-size:1.5rem; font-weight:bold; text-align:center; }
h4 { font-weight:bold; text-align:center; }
h3 { font-size:1.5rem; font-weight:bold; text-align:center; }
.footnotes h2 { font-size:1rem; font-weight:bold; text-align:left; }
.footnotes h4 { font-size:1rem; font-weight:bold; text-align:left; }
.epigraphType { margin-left:1em; margin-right:1em; font-size:.8rem; }
.epigraphType .authorType { margin-top:-0.8em; }
.epigraph { margin-left:1em; margin-right:1em; }
.epigraphLeftAlignType { }
.epigraphLeftAlignType .authorType { margin-left:20%; text-align:right; }
.epigraphCenterAlignType { text-align:center; }
.epigraphCenterAlignType p { text-indent:0em; }
.epigraphCenterAlignType .authorType { margin-left:50%; text-align:left; }
.annotationType { }
.divEnclosingImg { text-align:center; }
.poemType .authorType { margin-top:.4%; margin-left:50%; text-align:left; }
.poemType { margin-left:0em; text-align:center; }
div.poemType .titleType { font-size:1rem; }
.stanzaType { margin-top:1em; }
.titleType p { text-indent:0em; }
p { text-indent:1.5em; }
.citeType { margin-left:1em; margin-right:1em; font-style:italic; }
)fb2t";

// In sectionType a section holds either nested sections or content, not both. The first content
// element cannot be an image: an image at that place is already matched by the optional one before
// the annotation, and a second possible match would break the schema rule that each element has
// one unambiguous declaration. Later content may contain images freely. The genre schema is
// included because it shares the target namespace, while the xlink and xml ones have other
// namespaces and must be imported. Ids of type xs:ID are unique over the whole document, so a
// section and a binary cannot share one.
const char kText2[] = R"fb2t(<?xml version="1.0" encoding="UTF-8"?>
<!-- FictionBook 2.0: the structure of an FB2 document. -->
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
    xmlns="http://www.gribuser.ru/xml/fictionbook/2.0"
    xmlns:xlink="http://www.w3.org/1999/xlink"
    targetNamespace="http://www.gribuser.ru/xml/fictionbook/2.0"
    elementFormDefault="qualified" attributeFormDefault="unqualified">
  <xs:import namespace="http://www.w3.org/1999/xlink" schemaLocation="FictionBookLinks.xsd"/>
  <xs:import namespace="http://www.w3.org/XML/1998/namespace" schemaLocation="FictionBookLang.xsd"/>
  <xs:include schemaLocation="FictionBookGenres.xsd"/>

  <xs:element name="FictionBook">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="stylesheet" minOccurs="0" maxOccurs="unbounded">
          <xs:complexType>
            <xs:simpleContent>
              <xs:extension base="xs:string">
                <xs:attribute name="type" type="xs:string" use="required"/>
              </xs:extension>
            </xs:simpleContent>
          </xs:complexType>
        </xs:element>
        <xs:element name="description">
          <xs:complexType>
            <xs:sequence>
              <xs:element name="title-info" type="title-infoType"/>
              <xs:element name="src-title-info" type="title-infoType" minOccurs="0"/>
              <xs:element name="document-info" type="document-infoType"/>
              <xs:element name="publish-info" type="publish-infoType" minOccurs="0"/>
              <xs:element name="custom-info" minOccurs="0" maxOccurs="unbounded">
                <xs:complexType>
                  <xs:simpleContent>
                    <xs:extension base="textFieldType">
                      <xs:attribute name="info-type" type="xs:string" use="required"/>
                    </xs:extension>
                  </xs:simpleContent>
                </xs:complexType>
              </xs:element>
            </xs:sequence>
          </xs:complexType>
        </xs:element>
        <xs:element name="body" maxOccurs="unbounded">
          <xs:complexType>
            <xs:sequence>
              <xs:element name="image" type="imageType" minOccurs="0"/>
              <xs:element name="title" type="titleType" minOccurs="0"/>
              <xs:element name="epigraph" type="epigraphType" minOccurs="0" maxOccurs="unbounded"/>
              <xs:element name="section" type="sectionType" maxOccurs="unbounded"/>
            </xs:sequence>
            <xs:attribute name="name" type="xs:token" use="optional"/>
            <xs:attribute ref="xml:lang"/>
          </xs:complexType>
        </xs:element>
        <xs:element name="binary" minOccurs="0" maxOccurs="unbounded">
          <xs:complexType>
            <xs:simpleContent>
              <xs:extension base="xs:base64Binary">
                <xs:attribute name="content-type" type="xs:string" use="required"/>
                <xs:attribute name="id" type="xs:ID" use="required"/>
              </xs:extension>
            </xs:simpleContent>
          </xs:complexType>
        </xs:element>
      </xs:sequence>
    </xs:complexType>
  </xs:element>

  <xs:complexType name="authorType">
    <xs:choice>
      <xs:sequence>
        <xs:element name="first-name" type="textFieldType"/>
        <xs:element name="middle-name" type="textFieldType" minOccurs="0"/>
        <xs:element name="last-name" type="textFieldType"/>
        <xs:element name="nickname" type="textFieldType" minOccurs="0"/>
        <xs:element name="home-page" type="xs:string" minOccurs="0" maxOccurs="unbounded"/>
        <xs:element name="email" type="xs:string" minOccurs="0" maxOccurs="unbounded"/>
        <xs:element name="id" type="xs:token" minOccurs="0"/>
      </xs:sequence>
      <xs:sequence>
        <xs:element name="nickname" type="textFieldType"/>
        <xs:element name="home-page" type="xs:string" minOccurs="0" maxOccurs="unbounded"/>
        <xs:element name="email" type="xs:string" minOccurs="0" maxOccurs="unbounded"/>
        <xs:element name="id" type="xs:token" minOccurs="0"/>
      </xs:sequence>
    </xs:choice>
  </xs:complexType>

  <xs:complexType name="textFieldType">
    <xs:simpleContent>
      <xs:extension base="xs:string">
        <xs:attribute ref="xml:lang"/>
      </xs:extension>
    </xs:simpleContent>
  </xs:complexType>

  <xs:complexType name="dateType">
    <xs:simpleContent>
      <xs:extension base="xs:string">
        <xs:attribute name="value" type="xs:date" use="optional"/>
        <xs:attribute ref="xml:lang"/>
      </xs:extension>
    </xs:simpleContent>
  </xs:complexType>

  <xs:complexType name="titleType">
    <xs:choice minOccurs="0" maxOccurs="unbounded">
      <xs:element name="p" type="pType"/>
      <xs:element name="empty-line"/>
    </xs:choice>
    <xs:attribute ref="xml:lang"/>
  </xs:complexType>

  <xs:complexType name="imageType">
    <xs:attribute ref="xlink:type"/>
    <xs:attribute ref="xlink:href"/>
    <xs:attribute name="alt" type="xs:string" use="optional"/>
    <xs:attribute name="title" type="xs:string" use="optional"/>
    <xs:attribute name="id" type="xs:ID" use="optional"/>
  </xs:complexType>

  <xs:complexType name="inlineImageType">
    <xs:attribute ref="xlink:type"/>
    <xs:attribute ref="xlink:href"/>
    <xs:attribute name="alt" type="xs:string" use="optional"/>
  </xs:complexType>

  <xs:complexType name="pType" mixed="true">
    <xs:complexContent>
      <xs:extension base="styleType">
        <xs:attribute name="id" type="xs:ID" use="optional"/>
        <xs:attribute name="style" type="xs:string" use="optional"/>
      </xs:extension>
    </xs:complexContent>
  </xs:complexType>

  <xs:complexType name="citeType">
    <xs:sequence>
      <xs:choice maxOccurs="unbounded">
        <xs:element name="p" type="pType"/>
        <xs:element name="poem" type="poemType"/>
        <xs:element name="empty-line"/>
        <xs:element name="subtitle" type="pType"/>
        <xs:element name="table" type="tableType"/>
      </xs:choice>
      <xs:element name="text-author" type="pType" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attribute name="id" type="xs:ID" use="optional"/>
    <xs:attribute ref="xml:lang"/>
  </xs:complexType>

  <xs:complexType name="poemType">
    <xs:sequence>
      <xs:element name="title" type="titleType" minOccurs="0"/>
      <xs:element name="epigraph" type="epigraphType" minOccurs="0" maxOccurs="unbounded"/>
      <xs:choice maxOccurs="unbounded">
        <xs:element name="subtitle" type="pType"/>
        <xs:element name="stanza">
          <xs:complexType>
            <xs:sequence>
              <xs:element name="title" type="titleType" minOccurs="0"/>
              <xs:element name="subtitle" type="pType" minOccurs="0"/>
              <xs:element name="v" type="pType" maxOccurs="unbounded"/>
            </xs:sequence>
            <xs:attribute ref="xml:lang"/>
          </xs:complexType>
        </xs:element>
      </xs:choice>
      <xs:element name="text-author" type="pType" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element name="date" type="dateType" minOccurs="0"/>
    </xs:sequence>
    <xs:attribute name="id" type="xs:ID" use="optional"/>
    <xs:attribute ref="xml:lang"/>
  </xs:complexType>

  <xs:complexType name="epigraphType">
    <xs:sequence>
      <xs:choice minOccurs="0" maxOccurs="unbounded">
        <xs:element name="p" type="pType"/>
        <xs:element name="poem" type="poemType"/>
        <xs:element name="cite" type="citeType"/>
        <xs:element name="empty-line"/>
      </xs:choice>
      <xs:element name="text-author" type="pType" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attribute name="id" type="xs:ID" use="optional"/>
  </xs:complexType>

  <xs:complexType name="annotationType">
    <xs:choice minOccurs="0" maxOccurs="unbounded">
      <xs:element name="p" type="pType"/>
      <xs:element name="poem" type="poemType"/>
      <xs:element name="cite" type="citeType"/>
      <xs:element name="subtitle" type="pType"/>
      <xs:element name="table" type="tableType"/>
      <xs:element name="empty-line"/>
    </xs:choice>
    <xs:attribute name="id" type="xs:ID" use="optional"/>
    <xs:attribute ref="xml:lang"/>
  </xs:complexType>

  <xs:complexType name="sectionType">
    <xs:sequence>
      <xs:element name="title" type="titleType" minOccurs="0"/>
      <xs:element name="epigraph" type="epigraphType" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element name="image" type="imageType" minOccurs="0"/>
      <xs:element name="annotation" type="annotationType" minOccurs="0"/>
      <xs:choice minOccurs="0">
        <xs:element name="section" type="sectionType" maxOccurs="unbounded"/>
        <xs:sequence>
          <xs:choice>
            <xs:element name="p" type="pType"/>
            <xs:element name="poem" type="poemType"/>
            <xs:element name="subtitle" type="pType"/>
            <xs:element name="cite" type="citeType"/>
            <xs:element name="empty-line"/>
            <xs:element name="table" type="tableType"/>
          </xs:choice>
          <xs:choice minOccurs="0" maxOccurs="unbounded">
            <xs:element name="p" type="pType"/>
            <xs:element name="image" type="imageType"/>
            <xs:element name="poem" type="poemType"/>
            <xs:element name="subtitle" type="pType"/>
            <xs:element name="cite" type="citeType"/>
            <xs:element name="empty-line"/>
            <xs:element name="table" type="tableType"/>
          </xs:choice>
        </xs:sequence>
      </xs:choice>
    </xs:sequence>
    <xs:attribute name="id" type="xs:ID" use="optional"/>
    <xs:attribute ref="xml:lang"/>
  </xs:complexType>

  <xs:complexType name="styleType" mixed="true">
    <xs:choice minOccurs="0" maxOccurs="unbounded">
      <xs:element name="strong" type="styleType"/>
      <xs:element name="emphasis" type="styleType"/>
      <xs:element name="style" type="namedStyleType"/>
      <xs:element name="a" type="linkType"/>
      <xs:element name="strikethrough" type="styleType"/>
      <xs:element name="sub" type="styleType"/>
      <xs:element name="sup" type="styleType"/>
      <xs:element name="code" type="styleType"/>
      <xs:element name="image" type="inlineImageType"/>
    </xs:choice>
    <xs:attribute ref="xml:lang"/>
  </xs:complexType>

  <xs:complexType name="namedStyleType" mixed="true">
    <xs:choice minOccurs="0" maxOccurs="unbounded">
      <xs:element name="strong" type="styleType"/>
      <xs:element name="emphasis" type="styleType"/>
      <xs:element name="style" type="namedStyleType"/>
      <xs:element name="a" type="linkType"/>
      <xs:element name="strikethrough" type="styleType"/>
      <xs:element name="sub" type="styleType"/>
      <xs:element name="sup" type="styleType"/>
      <xs:element name="code" type="styleType"/>
      <xs:element name="image" type="inlineImageType"/>
    </xs:choice>
    <xs:attribute ref="xml:lang"/>
    <xs:attribute name="name" type="xs:token" use="required"/>
  </xs:complexType>

  <xs:complexType name="linkType" mixed="true">
    <xs:choice minOccurs="0" maxOccurs="unbounded">
      <xs:element name="strong" type="styleLinkType"/>
      <xs:element name="emphasis" type="styleLinkType"/>
      <xs:element name="style" type="styleLinkType"/>
      <xs:element name="strikethrough" type="styleType"/>
      <xs:element name="sub" type="styleType"/>
      <xs:element name="sup" type="styleType"/>
      <xs:element name="code" type="styleType"/>
      <xs:element name="image" type="inlineImageType"/>
    </xs:choice>
    <xs:attribute ref="xlink:type"/>
    <xs:attribute ref="xlink:href" use="required"/>
    <xs:attribute name="type" type="xs:token" use="optional"/>
  </xs:complexType>

  <xs:complexType name="styleLinkType" mixed="true">
    <xs:choice minOccurs="0" maxOccurs="unbounded">
      <xs:element name="strong" type="styleLinkType"/>
      <xs:element name="emphasis" type="styleLinkType"/>
      <xs:element name="style" type="styleLinkType"/>
      <xs:element name="strikethrough" type="styleType"/>
      <xs:element name="sub" type="styleType"/>
      <xs:element name="sup" type="styleType"/>
      <xs:element name="code" type="styleType"/>
      <xs:element name="image" type="inlineImageType"/>
    </xs:choice>
    <xs:attribute ref="xml:lang"/>
  </xs:complexType>

  <xs:complexType name="sequenceType">
    <xs:sequence>
      <xs:element name="sequence" type="sequenceType" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attribute name="name" type="xs:string" use="required"/>
    <xs:attribute name="number" type="xs:integer" use="optional"/>
    <xs:attribute ref="xml:lang"/>
  </xs:complexType>

  <xs:complexType name="tableType">
    <xs:sequence>
      <xs:element name="tr" maxOccurs="unbounded">
        <xs:complexType>
          <xs:choice maxOccurs="unbounded">
            <xs:element name="th" type="tdType"/>
            <xs:element name="td" type="tdType"/>
          </xs:choice>
          <xs:attribute name="align" type="alignType" use="optional" default="left"/>
        </xs:complexType>
      </xs:element>
    </xs:sequence>
    <xs:attribute name="style" type="xs:string" use="optional"/>
    <xs:attribute name="id" type="xs:ID" use="optional"/>
  </xs:complexType>

  <xs:complexType name="tdType" mixed="true">
    <xs:complexContent>
      <xs:extension base="styleType">
        <xs:attribute name="id" type="xs:ID" use="optional"/>
        <xs:attribute name="style" type="xs:string" use="optional"/>
        <xs:attribute name="colspan" type="xs:integer" use="optional"/>
        <xs:attribute name="rowspan" type="xs:integer" use="optional"/>
        <xs:attribute name="align" type="alignType" use="optional"/>
        <xs:attribute name="valign" type="vAlignType" use="optional"/>
      </xs:extension>
    </xs:complexContent>
  </xs:complexType>

  <xs:simpleType name="alignType">
    <xs:restriction base="xs:token">
      <xs:enumeration value="left"/>
      <xs:enumeration value="right"/>
      <xs:enumeration value="center"/>
    </xs:restriction>
  </xs:simpleType>

  <xs:simpleType name="vAlignType">
    <xs:restriction base="xs:token">
      <xs:enumeration value="top"/>
      <xs:enumeration value="middle"/>
      <xs:enumeration value="bottom"/>
    </xs:restriction>
  </xs:simpleType>

  <xs:complexType name="title-infoType">
    <xs:sequence>
      <xs:element name="genre" maxOccurs="unbounded">
        <xs:complexType>
          <xs:simpleContent>
            <xs:extension base="genreType">
              <xs:attribute name="match" type="xs:integer" use="optional" default="100"/>
            </xs:extension>
          </xs:simpleContent>
        </xs:complexType>
      </xs:element>
      <xs:element name="author" type="authorType" maxOccurs="unbounded"/>
      <xs:element name="book-title" type="textFieldType" maxOccurs="unbounded"/>
      <xs:element name="annotation" type="annotationType" minOccurs="0"/>
      <xs:element name="keywords" type="textFieldType" minOccurs="0"/>
      <xs:element name="date" type="dateType" minOccurs="0"/>
      <xs:element name="coverpage" minOccurs="0">
        <xs:complexType>
          <xs:sequence>
            <xs:element name="image" type="inlineImageType" maxOccurs="unbounded"/>
          </xs:sequence>
        </xs:complexType>
      </xs:element>
      <xs:element name="lang" type="xs:token" maxOccurs="unbounded"/>
      <xs:element name="src-lang" type="xs:token" minOccurs="0"/>
      <xs:element name="translator" type="authorType" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element name="sequence" type="sequenceType" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
  </xs:complexType>

  <xs:complexType name="document-infoType">
    <xs:sequence>
      <xs:element name="author" type="authorType" maxOccurs="unbounded"/>
      <xs:element name="program-used" type="textFieldType" minOccurs="0"/>
      <xs:element name="date" type="dateType"/>
      <xs:element name="src-url" type="xs:string" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element name="src-ocr" type="textFieldType" minOccurs="0"/>
      <xs:element name="id" type="xs:token"/>
      <xs:element name="version" type="xs:float"/>
      <xs:element name="history" type="annotationType" minOccurs="0"/>
      <xs:element name="publisher" type="authorType" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
  </xs:complexType>

  <xs:complexType name="publish-infoType">
    <xs:sequence>
      <xs:element name="book-name" type="textFieldType" minOccurs="0"/>
      <xs:element name="publisher" type="textFieldType" minOccurs="0"/>
      <xs:element name="city" type="textFieldType" minOccurs="0"/>
      <xs:element name="year" type="xs:gYear" minOccurs="0"/>
      <xs:element name="isbn" type="textFieldType" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element name="sequence" type="sequenceType" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
  </xs:complexType>

  <xs:complexType name="shareInstructionType">
    <xs:choice minOccurs="0" maxOccurs="unbounded">
      <xs:element name="part" type="partShareInstructionType"/>
      <xs:element name="output-document-class" type="outPutDocumentType"/>
    </xs:choice>
    <xs:attribute name="mode" type="shareModesType" use="required"/>
    <xs:attribute name="include-all" type="docGenerationInstructionType" use="required"/>
    <xs:attribute name="price" type="xs:float" use="optional"/>
    <xs:attribute name="currency" type="xs:string"/>
  </xs:complexType>

  <xs:simpleType name="shareModesType">
    <xs:restriction base="xs:token">
      <xs:enumeration value="free"/>
      <xs:enumeration value="paid"/>
    </xs:restriction>
  </xs:simpleType>

  <xs:simpleType name="docGenerationInstructionType">
    <xs:restriction base="xs:token">
      <xs:enumeration value="require"/>
      <xs:enumeration value="allow"/>
      <xs:enumeration value="deny"/>
    </xs:restriction>
  </xs:simpleType>

  <xs:complexType name="partShareInstructionType">
    <xs:attribute ref="xlink:type"/>
    <xs:attribute ref="xlink:href" use="required"/>
    <xs:attribute name="include" type="docGenerationInstructionType" use="required"/>
  </xs:complexType>

  <xs:complexType name="outPutDocumentType">
    <xs:sequence>
      <xs:element name="part" type="partShareInstructionType" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attribute name="name" type="xs:token" use="required"/>
    <xs:attribute name="create" type="docGenerationInstructionType" use="optional"/>
    <xs:attribute name="price" type="xs:float" use="optional"/>
  </xs:complexType>
</xs:schema>
)fb2t";

// Two definitions differ from the 2.0 schema above: description may end with up to two output
// elements, and document-info is a repeatable choice in place of a fixed sequence. Both changes
// only widen what is accepted, so a document valid under the 2.0 text is valid here too. The
// choice also means that no child of document-info is required and that id can occur twice, which
// is why validation_xml_FB.xsl counts the ids and metadata_FB.xsl reads only the first. The
// remaining types are repeated in both texts, so a change to one of them, such as tableType, has
// to be made in each.
const char kText3[] = R"fb2t(<?xml version="1.0" encoding="UTF-8"?>
<!-- FictionBook 2.2: the structure of an FB2 document. The children of
     document-info are accepted in any order and any number. -->
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
    xmlns="http://www.gribuser.ru/xml/fictionbook/2.0"
    xmlns:xlink="http://www.w3.org/1999/xlink"
    targetNamespace="http://www.gribuser.ru/xml/fictionbook/2.0"
    elementFormDefault="qualified" attributeFormDefault="unqualified">
  <xs:import namespace="http://www.w3.org/1999/xlink" schemaLocation="FictionBookLinks.xsd"/>
  <xs:import namespace="http://www.w3.org/XML/1998/namespace" schemaLocation="FictionBookLang.xsd"/>
  <xs:include schemaLocation="FictionBookGenres.xsd"/>

  <xs:element name="FictionBook">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="stylesheet" minOccurs="0" maxOccurs="unbounded">
          <xs:complexType>
            <xs:simpleContent>
              <xs:extension base="xs:string">
                <xs:attribute name="type" type="xs:string" use="required"/>
              </xs:extension>
            </xs:simpleContent>
          </xs:complexType>
        </xs:element>
        <xs:element name="description">
          <xs:complexType>
            <xs:sequence>
              <xs:element name="title-info" type="title-infoType"/>
              <xs:element name="src-title-info" type="title-infoType" minOccurs="0"/>
              <xs:element name="document-info" type="document-infoType"/>
              <xs:element name="publish-info" type="publish-infoType" minOccurs="0"/>
              <xs:element name="custom-info" minOccurs="0" maxOccurs="unbounded">
                <xs:complexType>
                  <xs:simpleContent>
                    <xs:extension base="textFieldType">
                      <xs:attribute name="info-type" type="xs:string" use="required"/>
                    </xs:extension>
                  </xs:simpleContent>
                </xs:complexType>
              </xs:element>
              <xs:element name="output" type="shareInstructionType" minOccurs="0" maxOccurs="2"/>
            </xs:sequence>
          </xs:complexType>
        </xs:element>
        <xs:element name="body" maxOccurs="unbounded">
          <xs:complexType>
            <xs:sequence>
              <xs:element name="image" type="imageType" minOccurs="0"/>
              <xs:element name="title" type="titleType" minOccurs="0"/>
              <xs:element name="epigraph" type="epigraphType" minOccurs="0" maxOccurs="unbounded"/>
              <xs:element name="section" type="sectionType" maxOccurs="unbounded"/>
            </xs:sequence>
            <xs:attribute name="name" type="xs:token" use="optional"/>
            <xs:attribute ref="xml:lang"/>
          </xs:complexType>
        </xs:element>
        <xs:element name="binary" minOccurs="0" maxOccurs="unbounded">
          <xs:complexType>
            <xs:simpleContent>
              <xs:extension base="xs:base64Binary">
                <xs:attribute name="content-type" type="xs:string" use="required"/>
                <xs:attribute name="id" type="xs:ID" use="required"/>
              </xs:extension>
            </xs:simpleContent>
          </xs:complexType>
        </xs:element>
      </xs:sequence>
    </xs:complexType>
  </xs:element>

  <xs:complexType name="authorType">
    <xs:choice>
      <xs:sequence>
        <xs:element name="first-name" type="textFieldType"/>
        <xs:element name="middle-name" type="textFieldType" minOccurs="0"/>
        <xs:element name="last-name" type="textFieldType"/>
        <xs:element name="nickname" type="textFieldType" minOccurs="0"/>
        <xs:element name="home-page" type="xs:string" minOccurs="0" maxOccurs="unbounded"/>
        <xs:element name="email" type="xs:string" minOccurs="0" maxOccurs="unbounded"/>
        <xs:element name="id" type="xs:token" minOccurs="0"/>
      </xs:sequence>
      <xs:sequence>
        <xs:element name="nickname" type="textFieldType"/>
        <xs:element name="home-page" type="xs:string" minOccurs="0" maxOccurs="unbounded"/>
        <xs:element name="email" type="xs:string" minOccurs="0" maxOccurs="unbounded"/>
        <xs:element name="id" type="xs:token" minOccurs="0"/>
      </xs:sequence>
    </xs:choice>
  </xs:complexType>

  <xs:complexType name="textFieldType">
    <xs:simpleContent>
      <xs:extension base="xs:string">
        <xs:attribute ref="xml:lang"/>
      </xs:extension>
    </xs:simpleContent>
  </xs:complexType>

  <xs:complexType name="dateType">
    <xs:simpleContent>
      <xs:extension base="xs:string">
        <xs:attribute name="value" type="xs:date" use="optional"/>
        <xs:attribute ref="xml:lang"/>
      </xs:extension>
    </xs:simpleContent>
  </xs:complexType>

  <xs:complexType name="titleType">
    <xs:choice minOccurs="0" maxOccurs="unbounded">
      <xs:element name="p" type="pType"/>
      <xs:element name="empty-line"/>
    </xs:choice>
    <xs:attribute ref="xml:lang"/>
  </xs:complexType>

  <xs:complexType name="imageType">
    <xs:attribute ref="xlink:type"/>
    <xs:attribute ref="xlink:href"/>
    <xs:attribute name="alt" type="xs:string" use="optional"/>
    <xs:attribute name="title" type="xs:string" use="optional"/>
    <xs:attribute name="id" type="xs:ID" use="optional"/>
  </xs:complexType>

  <xs:complexType name="inlineImageType">
    <xs:attribute ref="xlink:type"/>
    <xs:attribute ref="xlink:href"/>
    <xs:attribute name="alt" type="xs:string" use="optional"/>
  </xs:complexType>

  <xs:complexType name="pType" mixed="true">
    <xs:complexContent>
      <xs:extension base="styleType">
        <xs:attribute name="id" type="xs:ID" use="optional"/>
        <xs:attribute name="style" type="xs:string" use="optional"/>
      </xs:extension>
    </xs:complexContent>
  </xs:complexType>

  <xs:complexType name="citeType">
    <xs:sequence>
      <xs:choice maxOccurs="unbounded">
        <xs:element name="p" type="pType"/>
        <xs:element name="poem" type="poemType"/>
        <xs:element name="empty-line"/>
        <xs:element name="subtitle" type="pType"/>
        <xs:element name="table" type="tableType"/>
      </xs:choice>
      <xs:element name="text-author" type="pType" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attribute name="id" type="xs:ID" use="optional"/>
    <xs:attribute ref="xml:lang"/>
  </xs:complexType>

  <xs:complexType name="poemType">
    <xs:sequence>
      <xs:element name="title" type="titleType" minOccurs="0"/>
      <xs:element name="epigraph" type="epigraphType" minOccurs="0" maxOccurs="unbounded"/>
      <xs:choice maxOccurs="unbounded">
        <xs:element name="subtitle" type="pType"/>
        <xs:element name="stanza">
          <xs:complexType>
            <xs:sequence>
              <xs:element name="title" type="titleType" minOccurs="0"/>
              <xs:element name="subtitle" type="pType" minOccurs="0"/>
              <xs:element name="v" type="pType" maxOccurs="unbounded"/>
            </xs:sequence>
            <xs:attribute ref="xml:lang"/>
          </xs:complexType>
        </xs:element>
      </xs:choice>
      <xs:element name="text-author" type="pType" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element name="date" type="dateType" minOccurs="0"/>
    </xs:sequence>
    <xs:attribute name="id" type="xs:ID" use="optional"/>
    <xs:attribute ref="xml:lang"/>
  </xs:complexType>

  <xs:complexType name="epigraphType">
    <xs:sequence>
      <xs:choice minOccurs="0" maxOccurs="unbounded">
        <xs:element name="p" type="pType"/>
        <xs:element name="poem" type="poemType"/>
        <xs:element name="cite" type="citeType"/>
        <xs:element name="empty-line"/>
      </xs:choice>
      <xs:element name="text-author" type="pType" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attribute name="id" type="xs:ID" use="optional"/>
  </xs:complexType>

  <xs:complexType name="annotationType">
    <xs:choice minOccurs="0" maxOccurs="unbounded">
      <xs:element name="p" type="pType"/>
      <xs:element name="poem" type="poemType"/>
      <xs:element name="cite" type="citeType"/>
      <xs:element name="subtitle" type="pType"/>
      <xs:element name="table" type="tableType"/>
      <xs:element name="empty-line"/>
    </xs:choice>
    <xs:attribute name="id" type="xs:ID" use="optional"/>
    <xs:attribute ref="xml:lang"/>
  </xs:complexType>

  <xs:complexType name="sectionType">
    <xs:sequence>
      <xs:element name="title" type="titleType" minOccurs="0"/>
      <xs:element name="epigraph" type="epigraphType" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element name="image" type="imageType" minOccurs="0"/>
      <xs:element name="annotation" type="annotationType" minOccurs="0"/>
      <xs:choice minOccurs="0">
        <xs:element name="section" type="sectionType" maxOccurs="unbounded"/>
        <xs:sequence>
          <xs:choice>
            <xs:element name="p" type="pType"/>
            <xs:element name="poem" type="poemType"/>
            <xs:element name="subtitle" type="pType"/>
            <xs:element name="cite" type="citeType"/>
            <xs:element name="empty-line"/>
            <xs:element name="table" type="tableType"/>
          </xs:choice>
          <xs:choice minOccurs="0" maxOccurs="unbounded">
            <xs:element name="p" type="pType"/>
            <xs:element name="image" type="imageType"/>
            <xs:element name="poem" type="poemType"/>
            <xs:element name="subtitle" type="pType"/>
            <xs:element name="cite" type="citeType"/>
            <xs:element name="empty-line"/>
            <xs:element name="table" type="tableType"/>
          </xs:choice>
        </xs:sequence>
      </xs:choice>
    </xs:sequence>
    <xs:attribute name="id" type="xs:ID" use="optional"/>
    <xs:attribute ref="xml:lang"/>
  </xs:complexType>

  <xs:complexType name="styleType" mixed="true">
    <xs:choice minOccurs="0" maxOccurs="unbounded">
      <xs:element name="strong" type="styleType"/>
      <xs:element name="emphasis" type="styleType"/>
      <xs:element name="style" type="namedStyleType"/>
      <xs:element name="a" type="linkType"/>
      <xs:element name="strikethrough" type="styleType"/>
      <xs:element name="sub" type="styleType"/>
      <xs:element name="sup" type="styleType"/>
      <xs:element name="code" type="styleType"/>
      <xs:element name="image" type="inlineImageType"/>
    </xs:choice>
    <xs:attribute ref="xml:lang"/>
  </xs:complexType>

  <xs:complexType name="namedStyleType" mixed="true">
    <xs:choice minOccurs="0" maxOccurs="unbounded">
      <xs:element name="strong" type="styleType"/>
      <xs:element name="emphasis" type="styleType"/>
      <xs:element name="style" type="namedStyleType"/>
      <xs:element name="a" type="linkType"/>
      <xs:element name="strikethrough" type="styleType"/>
      <xs:element name="sub" type="styleType"/>
      <xs:element name="sup" type="styleType"/>
      <xs:element name="code" type="styleType"/>
      <xs:element name="image" type="inlineImageType"/>
    </xs:choice>
    <xs:attribute ref="xml:lang"/>
    <xs:attribute name="name" type="xs:token" use="required"/>
  </xs:complexType>

  <xs:complexType name="linkType" mixed="true">
    <xs:choice minOccurs="0" maxOccurs="unbounded">
      <xs:element name="strong" type="styleLinkType"/>
      <xs:element name="emphasis" type="styleLinkType"/>
      <xs:element name="style" type="styleLinkType"/>
      <xs:element name="strikethrough" type="styleType"/>
      <xs:element name="sub" type="styleType"/>
      <xs:element name="sup" type="styleType"/>
      <xs:element name="code" type="styleType"/>
      <xs:element name="image" type="inlineImageType"/>
    </xs:choice>
    <xs:attribute ref="xlink:type"/>
    <xs:attribute ref="xlink:href" use="required"/>
    <xs:attribute name="type" type="xs:token" use="optional"/>
  </xs:complexType>

  <xs:complexType name="styleLinkType" mixed="true">
    <xs:choice minOccurs="0" maxOccurs="unbounded">
      <xs:element name="strong" type="styleLinkType"/>
      <xs:element name="emphasis" type="styleLinkType"/>
      <xs:element name="style" type="styleLinkType"/>
      <xs:element name="strikethrough" type="styleType"/>
      <xs:element name="sub" type="styleType"/>
      <xs:element name="sup" type="styleType"/>
      <xs:element name="code" type="styleType"/>
      <xs:element name="image" type="inlineImageType"/>
    </xs:choice>
    <xs:attribute ref="xml:lang"/>
  </xs:complexType>

  <xs:complexType name="sequenceType">
    <xs:sequence>
      <xs:element name="sequence" type="sequenceType" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attribute name="name" type="xs:string" use="required"/>
    <xs:attribute name="number" type="xs:integer" use="optional"/>
    <xs:attribute ref="xml:lang"/>
  </xs:complexType>

  <xs:complexType name="tableType">
    <xs:sequence>
      <xs:element name="tr" maxOccurs="unbounded">
        <xs:complexType>
          <xs:choice maxOccurs="unbounded">
            <xs:element name="th" type="tdType"/>
            <xs:element name="td" type="tdType"/>
          </xs:choice>
          <xs:attribute name="align" type="alignType" use="optional" default="left"/>
        </xs:complexType>
      </xs:element>
    </xs:sequence>
    <xs:attribute name="style" type="xs:string" use="optional"/>
    <xs:attribute name="id" type="xs:ID" use="optional"/>
  </xs:complexType>

  <xs:complexType name="tdType" mixed="true">
    <xs:complexContent>
      <xs:extension base="styleType">
        <xs:attribute name="id" type="xs:ID" use="optional"/>
        <xs:attribute name="style" type="xs:string" use="optional"/>
        <xs:attribute name="colspan" type="xs:integer" use="optional"/>
        <xs:attribute name="rowspan" type="xs:integer" use="optional"/>
        <xs:attribute name="align" type="alignType" use="optional"/>
        <xs:attribute name="valign" type="vAlignType" use="optional"/>
      </xs:extension>
    </xs:complexContent>
  </xs:complexType>

  <xs:simpleType name="alignType">
    <xs:restriction base="xs:token">
      <xs:enumeration value="left"/>
      <xs:enumeration value="right"/>
      <xs:enumeration value="center"/>
    </xs:restriction>
  </xs:simpleType>

  <xs:simpleType name="vAlignType">
    <xs:restriction base="xs:token">
      <xs:enumeration value="top"/>
      <xs:enumeration value="middle"/>
      <xs:enumeration value="bottom"/>
    </xs:restriction>
  </xs:simpleType>

  <xs:complexType name="title-infoType">
    <xs:sequence>
      <xs:element name="genre" maxOccurs="unbounded">
        <xs:complexType>
          <xs:simpleContent>
            <xs:extension base="genreType">
              <xs:attribute name="match" type="xs:integer" use="optional" default="100"/>
            </xs:extension>
          </xs:simpleContent>
        </xs:complexType>
      </xs:element>
      <xs:element name="author" type="authorType" maxOccurs="unbounded"/>
      <xs:element name="book-title" type="textFieldType" maxOccurs="unbounded"/>
      <xs:element name="annotation" type="annotationType" minOccurs="0"/>
      <xs:element name="keywords" type="textFieldType" minOccurs="0"/>
      <xs:element name="date" type="dateType" minOccurs="0"/>
      <xs:element name="coverpage" minOccurs="0">
        <xs:complexType>
          <xs:sequence>
            <xs:element name="image" type="inlineImageType" maxOccurs="unbounded"/>
          </xs:sequence>
        </xs:complexType>
      </xs:element>
      <xs:element name="lang" type="xs:token" maxOccurs="unbounded"/>
      <xs:element name="src-lang" type="xs:token" minOccurs="0"/>
      <xs:element name="translator" type="authorType" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element name="sequence" type="sequenceType" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
  </xs:complexType>

  <xs:complexType name="document-infoType">
    <xs:choice minOccurs="0" maxOccurs="unbounded">
      <xs:element name="author" type="authorType"/>
      <xs:element name="program-used" type="textFieldType"/>
      <xs:element name="date" type="dateType"/>
      <xs:element name="src-url" type="xs:string"/>
      <xs:element name="src-ocr" type="textFieldType"/>
      <xs:element name="id" type="xs:token"/>
      <xs:element name="version" type="xs:float"/>
      <xs:element name="history" type="annotationType"/>
      <xs:element name="publisher" type="authorType"/>
    </xs:choice>
  </xs:complexType>

  <xs:complexType name="publish-infoType">
    <xs:sequence>
      <xs:element name="book-name" type="textFieldType" minOccurs="0"/>
      <xs:element name="publisher" type="textFieldType" minOccurs="0"/>
      <xs:element name="city" type="textFieldType" minOccurs="0"/>
      <xs:element name="year" type="xs:gYear" minOccurs="0"/>
      <xs:element name="isbn" type="textFieldType" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element name="sequence" type="sequenceType" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
  </xs:complexType>

  <xs:complexType name="shareInstructionType">
    <xs:choice minOccurs="0" maxOccurs="unbounded">
      <xs:element name="part" type="partShareInstructionType"/>
      <xs:element name="output-document-class" type="outPutDocumentType"/>
    </xs:choice>
    <xs:attribute name="mode" type="shareModesType" use="required"/>
    <xs:attribute name="include-all" type="docGenerationInstructionType" use="required"/>
    <xs:attribute name="price" type="xs:float" use="optional"/>
    <xs:attribute name="currency" type="xs:string"/>
  </xs:complexType>

  <xs:simpleType name="shareModesType">
    <xs:restriction base="xs:token">
      <xs:enumeration value="free"/>
      <xs:enumeration value="paid"/>
    </xs:restriction>
  </xs:simpleType>

  <xs:simpleType name="docGenerationInstructionType">
    <xs:restriction base="xs:token">
      <xs:enumeration value="require"/>
      <xs:enumeration value="allow"/>
      <xs:enumeration value="deny"/>
    </xs:restriction>
  </xs:simpleType>

  <xs:complexType name="partShareInstructionType">
    <xs:attribute ref="xlink:type"/>
    <xs:attribute ref="xlink:href" use="required"/>
    <xs:attribute name="include" type="docGenerationInstructionType" use="required"/>
  </xs:complexType>

  <xs:complexType name="outPutDocumentType">
    <xs:sequence>
      <xs:element name="part" type="partShareInstructionType" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attribute name="name" type="xs:token" use="required"/>
    <xs:attribute name="create" type="docGenerationInstructionType" use="optional"/>
    <xs:attribute name="price" type="xs:float" use="optional"/>
  </xs:complexType>
</xs:schema>
)fb2t";

// Both FictionBook schemas include this text, and their title-info extends genreType with the
// match attribute, whose default is 100. The base xs:token collapses blanks before comparing, so "
// sf " is accepted as "sf", but the comparison is case-sensitive and "SF" is not in the list.
// Values are matched letter for letter as spelt here, so renaming or removing an entry makes books
// that use it invalid, while adding one only widens the set. The names are not translated later:
// metadata_FB.xsl writes each genre of a book unchanged into its own dc:type element.
const char kText4[] = R"fb2t(<?xml version="1.0" encoding="UTF-8"?>
<!-- The genre names of FictionBook documents. -->
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
    targetNamespace="http://www.gribuser.ru/xml/fictionbook/2.0"
    xmlns="http://www.gribuser.ru/xml/fictionbook/2.0"
    elementFormDefault="qualified">
  <xs:simpleType name="genreType">
    <xs:restriction base="xs:token">
      <xs:enumeration value="sf_history"/>
      <xs:enumeration value="sf_action"/>
      <xs:enumeration value="sf_epic"/>
      <xs:enumeration value="sf_heroic"/>
      <xs:enumeration value="sf_detective"/>
      <xs:enumeration value="sf_cyberpunk"/>
      <xs:enumeration value="sf_space"/>
      <xs:enumeration value="sf_social"/>
      <xs:enumeration value="sf_horror"/>
      <xs:enumeration value="sf_humor"/>
      <xs:enumeration value="sf_fantasy"/>
      <xs:enumeration value="sf"/>
      <xs:enumeration value="sf_postapocalyptic"/>
      <xs:enumeration value="sf_etc"/>
      <xs:enumeration value="sf_mystic"/>
      <xs:enumeration value="sf_stimpank"/>
      <xs:enumeration value="sf_fantasy_city"/>
      <xs:enumeration value="sf_litrpg"/>
      <xs:enumeration value="sf_technofantasy"/>
      <xs:enumeration value="love_sf"/>
      <xs:enumeration value="child_sf"/>
      <xs:enumeration value="fairy_fantasy"/>
      <xs:enumeration value="popadanec"/>
      <xs:enumeration value="hronoopera"/>
      <xs:enumeration value="sf_realrpg"/>
      <xs:enumeration value="sf_irony"/>
      <xs:enumeration value="fantasy_fight"/>
      <xs:enumeration value="dragon_fantasy"/>
      <xs:enumeration value="historical_fantasy"/>
      <xs:enumeration value="modern_tale"/>
      <xs:enumeration value="magician_book"/>
      <xs:enumeration value="det_classic"/>
      <xs:enumeration value="det_police"/>
      <xs:enumeration value="det_action"/>
      <xs:enumeration value="det_irony"/>
      <xs:enumeration value="det_history"/>
      <xs:enumeration value="det_espionage"/>
      <xs:enumeration value="det_crime"/>
      <xs:enumeration value="det_political"/>
      <xs:enumeration value="det_maniac"/>
      <xs:enumeration value="det_hard"/>
      <xs:enumeration value="thriller"/>
      <xs:enumeration value="detective"/>
      <xs:enumeration value="det_cozy"/>
      <xs:enumeration value="det_su"/>
      <xs:enumeration value="thriller_techno"/>
      <xs:enumeration value="thriller_legal"/>
      <xs:enumeration value="thriller_medical"/>
      <xs:enumeration value="prose_classic"/>
      <xs:enumeration value="prose_history"/>
      <xs:enumeration value="prose_contemporary"/>
      <xs:enumeration value="prose_counter"/>
      <xs:enumeration value="prose_rus_classic"/>
      <xs:enumeration value="prose_su_classics"/>
      <xs:enumeration value="prose_military"/>
      <xs:enumeration value="prose_sentimental"/>
      <xs:enumeration value="prose_magic"/>
      <xs:enumeration value="prose_abs"/>
      <xs:enumeration value="prose_neformatny"/>
      <xs:enumeration value="prose_game"/>
      <xs:enumeration value="prose"/>
      <xs:enumeration value="sagas"/>
      <xs:enumeration value="extravaganza"/>
      <xs:enumeration value="love_contemporary"/>
      <xs:enumeration value="love_history"/>
      <xs:enumeration value="love_detective"/>
      <xs:enumeration value="love_short"/>
      <xs:enumeration value="love_erotica"/>
      <xs:enumeration value="love_hard"/>
      <xs:enumeration value="love"/>
      <xs:enumeration value="adv_western"/>
      <xs:enumeration value="adv_history"/>
      <xs:enumeration value="adv_indian"/>
      <xs:enumeration value="adv_maritime"/>
      <xs:enumeration value="adv_geo"/>
      <xs:enumeration value="adv_animal"/>
      <xs:enumeration value="adventure"/>
      <xs:enumeration value="adv_story"/>
      <xs:enumeration value="adv_modern"/>
      <xs:enumeration value="tale_chivalry"/>
      <xs:enumeration value="child_tale"/>
      <xs:enumeration value="child_verse"/>
      <xs:enumeration value="child_prose"/>
      <xs:enumeration value="child_det"/>
      <xs:enumeration value="child_adv"/>
      <xs:enumeration value="child_education"/>
      <xs:enumeration value="children"/>
      <xs:enumeration value="child_classical"/>
      <xs:enumeration value="child_folklore"/>
      <xs:enumeration value="child_rus"/>
      <xs:enumeration value="child_tale_rus"/>
      <xs:enumeration value="child_nature"/>
      <xs:enumeration value="poetry"/>
      <xs:enumeration value="dramaturgy"/>
      <xs:enumeration value="poetry_classical"/>
      <xs:enumeration value="poetry_for_classical"/>
      <xs:enumeration value="poetry_modern"/>
      <xs:enumeration value="poetry_for_modern"/>
      <xs:enumeration value="poetry_rus_modern"/>
      <xs:enumeration value="poetry_rus_classical"/>
      <xs:enumeration value="poetry_east"/>
      <xs:enumeration value="poetry_western"/>
      <xs:enumeration value="lyrics"/>
      <xs:enumeration value="epic_poetry"/>
      <xs:enumeration value="song_poetry"/>
      <xs:enumeration value="experimental_poetry"/>
      <xs:enumeration value="vers_libre"/>
      <xs:enumeration value="visual_poetry"/>
      <xs:enumeration value="palindromes"/>
      <xs:enumeration value="humor_verse"/>
      <xs:enumeration value="drama"/>
      <xs:enumeration value="comedy"/>
      <xs:enumeration value="tragedy"/>
      <xs:enumeration value="screenplays"/>
      <xs:enumeration value="drama_antique"/>
      <xs:enumeration value="vaudeville"/>
      <xs:enumeration value="mystery"/>
      <xs:enumeration value="scenarios"/>
      <xs:enumeration value="antique_ant"/>
      <xs:enumeration value="antique_european"/>
      <xs:enumeration value="antique_russian"/>
      <xs:enumeration value="antique_east"/>
      <xs:enumeration value="antique_myths"/>
      <xs:enumeration value="antique"/>
      <xs:enumeration value="sci_history"/>
      <xs:enumeration value="sci_psychology"/>
      <xs:enumeration value="sci_culture"/>
      <xs:enumeration value="sci_religion"/>
      <xs:enumeration value="sci_philosophy"/>
      <xs:enumeration value="sci_politics"/>
      <xs:enumeration value="sci_business"/>
      <xs:enumeration value="sci_juris"/>
      <xs:enumeration value="sci_linguistic"/>
      <xs:enumeration value="sci_medicine"/>
      <xs:enumeration value="sci_phys"/>
      <xs:enumeration value="sci_math"/>
      <xs:enumeration value="sci_chem"/>
      <xs:enumeration value="sci_biology"/>
      <xs:enumeration value="sci_tech"/>
      <xs:enumeration value="science"/>
      <xs:enumeration value="sci_geo"/>
      <xs:enumeration value="sci_cosmos"/>
      <xs:enumeration value="sci_ecology"/>
      <xs:enumeration value="sci_economy"/>
      <xs:enumeration value="sci_state"/>
      <xs:enumeration value="sci_popular"/>
      <xs:enumeration value="sci_pedagogy"/>
      <xs:enumeration value="sci_social_studies"/>
      <xs:enumeration value="sci_zoo"/>
      <xs:enumeration value="sci_botany"/>
      <xs:enumeration value="sci_textbook"/>
      <xs:enumeration value="sci_veterinary"/>
      <xs:enumeration value="sci_oriental"/>
      <xs:enumeration value="sci_abstract"/>
      <xs:enumeration value="sci_crib"/>
      <xs:enumeration value="sci_build"/>
      <xs:enumeration value="sci_radio"/>
      <xs:enumeration value="sci_metal"/>
      <xs:enumeration value="sci_transport"/>
      <xs:enumeration value="sci_energy"/>
      <xs:enumeration value="sci_medicine_alternative"/>
      <xs:enumeration value="sci_philology"/>
      <xs:enumeration value="sci_theories"/>
      <xs:enumeration value="sci_military"/>
      <xs:enumeration value="sci_anachem"/>
      <xs:enumeration value="sci_biochem"/>
      <xs:enumeration value="sci_biophys"/>
      <xs:enumeration value="sci_genetics"/>
      <xs:enumeration value="sci_orgchem"/>
      <xs:enumeration value="sci_physchem"/>
      <xs:enumeration value="sci_archaeology"/>
      <xs:enumeration value="comp_www"/>
      <xs:enumeration value="comp_programming"/>
      <xs:enumeration value="comp_hard"/>
      <xs:enumeration value="comp_soft"/>
      <xs:enumeration value="comp_db"/>
      <xs:enumeration value="comp_osnet"/>
      <xs:enumeration value="computers"/>
      <xs:enumeration value="comp_dsp"/>
      <xs:enumeration value="ref_encyc"/>
      <xs:enumeration value="ref_dict"/>
      <xs:enumeration value="ref_ref"/>
      <xs:enumeration value="ref_guide"/>
      <xs:enumeration value="reference"/>
      <xs:enumeration value="geo_guides"/>
      <xs:enumeration value="nonf_biography"/>
      <xs:enumeration value="nonf_publicism"/>
      <xs:enumeration value="nonf_criticism"/>
      <xs:enumeration value="design"/>
      <xs:enumeration value="nonfiction"/>
      <xs:enumeration value="nonf_military"/>
      <xs:enumeration value="nonf_edu"/>
      <xs:enumeration value="travel_notes"/>
      <xs:enumeration value="religion_rel"/>
      <xs:enumeration value="religion_esoterics"/>
      <xs:enumeration value="religion_self"/>
      <xs:enumeration value="religion"/>
      <xs:enumeration value="religion_budda"/>
      <xs:enumeration value="religion_catholicism"/>
      <xs:enumeration value="religion_christianity"/>
      <xs:enumeration value="religion_orthodoxy"/>
      <xs:enumeration value="religion_protestantism"/>
      <xs:enumeration value="religion_hinduism"/>
      <xs:enumeration value="religion_islam"/>
      <xs:enumeration value="religion_judaism"/>
      <xs:enumeration value="religion_paganism"/>
      <xs:enumeration value="astrology"/>
      <xs:enumeration value="palmistry"/>
      <xs:enumeration value="humor_anecdote"/>
      <xs:enumeration value="humor_prose"/>
      <xs:enumeration value="humor"/>
      <xs:enumeration value="humor_satire"/>
      <xs:enumeration value="humor_fantasy"/>
      <xs:enumeration value="home_cooking"/>
      <xs:enumeration value="home_pets"/>
      <xs:enumeration value="home_crafts"/>
      <xs:enumeration value="home_entertain"/>
      <xs:enumeration value="home_health"/>
      <xs:enumeration value="home_garden"/>
      <xs:enumeration value="home_diy"/>
      <xs:enumeration value="home_sport"/>
      <xs:enumeration value="home_sex"/>
      <xs:enumeration value="home"/>
      <xs:enumeration value="home_collecting"/>
      <xs:enumeration value="military_history"/>
      <xs:enumeration value="military_weapon"/>
      <xs:enumeration value="military_special"/>
      <xs:enumeration value="military_arts"/>
      <xs:enumeration value="military"/>
      <xs:enumeration value="economics"/>
      <xs:enumeration value="banking"/>
      <xs:enumeration value="accounting"/>
      <xs:enumeration value="global_economy"/>
      <xs:enumeration value="marketing"/>
      <xs:enumeration value="small_business"/>
      <xs:enumeration value="stock"/>
      <xs:enumeration value="management"/>
      <xs:enumeration value="org_behavior"/>
      <xs:enumeration value="popular_business"/>
      <xs:enumeration value="personal_finance"/>
      <xs:enumeration value="trade"/>
      <xs:enumeration value="real_estate"/>
      <xs:enumeration value="paper_work"/>
      <xs:enumeration value="economics_ref"/>
      <xs:enumeration value="job_hunting"/>
      <xs:enumeration value="industries"/>
      <xs:enumeration value="music"/>
      <xs:enumeration value="cinema_theatre"/>
      <xs:enumeration value="visual_arts"/>
      <xs:enumeration value="architecture_book"/>
      <xs:enumeration value="art_criticism"/>
      <xs:enumeration value="art_world_culture"/>
      <xs:enumeration value="notes"/>
      <xs:enumeration value="painting"/>
      <xs:enumeration value="auto_regulations"/>
      <xs:enumeration value="family_health"/>
      <xs:enumeration value="family_pregnancy"/>
      <xs:enumeration value="family_relations"/>
      <xs:enumeration value="family"/>
      <xs:enumeration value="foreign_action"/>
      <xs:enumeration value="foreign_adventure"/>
      <xs:enumeration value="foreign_antique"/>
      <xs:enumeration value="foreign_business"/>
      <xs:enumeration value="foreign_children"/>
      <xs:enumeration value="foreign_comp"/>
      <xs:enumeration value="foreign_contemporary"/>
      <xs:enumeration value="foreign_desc"/>
      <xs:enumeration value="foreign_detective"/>
      <xs:enumeration value="foreign_dramaturgy"/>
      <xs:enumeration value="foreign_edu"/>
      <xs:enumeration value="foreign_fantasy"/>
      <xs:enumeration value="foreign_home"/>
      <xs:enumeration value="foreign_humor"/>
      <xs:enumeration value="foreign_language"/>
      <xs:enumeration value="foreign_love"/>
      <xs:enumeration value="foreign_novel"/>
      <xs:enumeration value="foreign_other"/>
      <xs:enumeration value="foreign_poetry"/>
      <xs:enumeration value="foreign_prose"/>
      <xs:enumeration value="foreign_psychology"/>
      <xs:enumeration value="foreign_publicism"/>
      <xs:enumeration value="foreign_religion"/>
      <xs:enumeration value="foreign_sf"/>
      <xs:enumeration value="literature_18"/>
      <xs:enumeration value="literature_19"/>
      <xs:enumeration value="literature_20"/>
      <xs:enumeration value="literature_adv"/>
      <xs:enumeration value="literature_antology"/>
      <xs:enumeration value="literature_classic"/>
      <xs:enumeration value="literature_critic"/>
      <xs:enumeration value="literature_drama"/>
      <xs:enumeration value="literature_erotica"/>
      <xs:enumeration value="literature_essay"/>
      <xs:enumeration value="literature_fairy"/>
      <xs:enumeration value="literature_gay"/>
      <xs:enumeration value="literature_history"/>
      <xs:enumeration value="literature_humor"/>
      <xs:enumeration value="literature_men_advent"/>
      <xs:enumeration value="literature_political"/>
      <xs:enumeration value="literature_poetry"/>
      <xs:enumeration value="literature_religion"/>
      <xs:enumeration value="literature_rus_classsic"/>
      <xs:enumeration value="literature_sea"/>
      <xs:enumeration value="literature_short"/>
      <xs:enumeration value="literature_sf"/>
      <xs:enumeration value="literature_su_classics"/>
      <xs:enumeration value="literature_war"/>
      <xs:enumeration value="literature_women"/>
      <xs:enumeration value="literature_world"/>
      <xs:enumeration value="love_fantasy"/>
      <xs:enumeration value="psy_alassic"/>
      <xs:enumeration value="psy_childs"/>
      <xs:enumeration value="psy_generic"/>
      <xs:enumeration value="psy_personal"/>
      <xs:enumeration value="psy_sex_and_family"/>
      <xs:enumeration value="psy_social"/>
      <xs:enumeration value="psy_theraphy"/>
      <xs:enumeration value="psy_cognitive"/>
      <xs:enumeration value="sci_politology"/>
      <xs:enumeration value="sci_culturology"/>
      <xs:enumeration value="periodic"/>
      <xs:enumeration value="magazines"/>
      <xs:enumeration value="newspapers"/>
      <xs:enumeration value="other"/>
      <xs:enumeration value="network_literature"/>
      <xs:enumeration value="fanfiction"/>
      <xs:enumeration value="short_story"/>
      <xs:enumeration value="story"/>
      <xs:enumeration value="essay"/>
      <xs:enumeration value="essays"/>
      <xs:enumeration value="fable"/>
      <xs:enumeration value="epistolary_fiction"/>
      <xs:enumeration value="great_story"/>
      <xs:enumeration value="gothic_novel"/>
      <xs:enumeration value="aphorisms"/>
      <xs:enumeration value="in_verse"/>
      <xs:enumeration value="folklore"/>
      <xs:enumeration value="folk_songs"/>
      <xs:enumeration value="folk_tale"/>
      <xs:enumeration value="proverbs"/>
      <xs:enumeration value="riddles"/>
      <xs:enumeration value="limerick"/>
      <xs:enumeration value="epic"/>
      <xs:enumeration value="russian_fantasy"/>
      <xs:enumeration value="unfinished"/>
      <xs:enumeration value="comics"/>
      <xs:enumeration value="outdoors_fishing"/>
      <xs:enumeration value="outdoors_hunting"/>
      <xs:enumeration value="outdoors_hunt_fish"/>
      <xs:enumeration value="outdoors_nature"/>
      <xs:enumeration value="outdoors_outdoor_recreation"/>
      <xs:enumeration value="outdoors_survival"/>
      <xs:enumeration value="sport"/>
      <xs:enumeration value="sci_sport"/>
      <xs:enumeration value="tbg_computers"/>
      <xs:enumeration value="tbg_higher"/>
      <xs:enumeration value="tbg_school"/>
      <xs:enumeration value="tbg_secondary"/>
    </xs:restriction>
  </xs:simpleType>
</xs:schema>
)fb2t";

// The FictionBook schemas refer to this declaration with ref="xml:lang", which works only for a
// global attribute in exactly this namespace; the prefix xml is bound to it by the XML standard
// and needs no declaration. Since the references give no use, the attribute is optional wherever
// it appears. Its type xs:language takes tags such as "en" or "de-AT"; an empty value or one with
// a blank inside, such as "old english", does not validate. The lang element inside title-info is
// a separate declaration of type xs:token and is not limited by this text.
const char kText5[] = R"fb2t(<?xml version="1.0" encoding="UTF-8"?>
<!-- The xml:lang attribute. -->
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
    targetNamespace="http://www.w3.org/XML/1998/namespace"
    xml:lang="en">
  <xs:attribute name="lang" type="xs:language"/>
</xs:schema>
)fb2t";

// Global attributes are namespace-qualified, so a plain href on an FB2 image or link does not
// satisfy a reference to xlink:href. The FictionBook schemas refer only to type and href from this
// text; declaring role, show and the others here does not by itself permit them on an FB2 element,
// because the types there do not refer to them. When type is given it must be "simple". href is a
// plain string, so validation does not check for a leading "#", although the image and cover
// templates cut off the first character to get the id: "#pic1" becomes "pic1".
const char kText6[] = R"fb2t(<?xml version="1.0" encoding="UTF-8"?>
<!-- The XLink attributes used by FictionBook documents. -->
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
    targetNamespace="http://www.w3.org/1999/xlink"
    xmlns:xlink="http://www.w3.org/1999/xlink"
    attributeFormDefault="qualified">
  <xs:attribute name="type">
    <xs:simpleType>
      <xs:restriction base="xs:string">
        <xs:enumeration value="simple"/>
      </xs:restriction>
    </xs:simpleType>
  </xs:attribute>
  <xs:attribute name="href" type="xs:string"/>
  <xs:attribute name="role" type="xs:string"/>
  <xs:attribute name="arcrole" type="xs:string"/>
  <xs:attribute name="title" type="xs:string"/>
  <xs:attribute name="show" type="xs:string"/>
  <xs:attribute name="actuate" type="xs:string"/>
</xs:schema>
)fb2t";

// The other stylesheets import this text, so its definitions have lower precedence than their own
// and can be overridden there. In starts_with_hyphen the test for an empty first character is
// needed because XPath's contains is true for an empty second argument: without it a blank text
// would count as starting with a hyphen. The template gives "1" or nothing, and callers compare
// with '1'. In person_name a part that is absent reads as an empty string, so last "A" and first
// "B" with no middle name give "A B" with one space. LINE_CHARACTERS is the limit that decides how
// an epigraph is aligned.
const char kText7[] = R"fb2t(<?xml version="1.0" encoding="UTF-8"?>
<!-- Constants and shared templates of the FB2 stylesheets. -->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:fb="http://www.gribuser.ru/xml/fictionbook/2.0"
    xmlns:xlink="http://www.w3.org/1999/xlink"
    xmlns:external="http://ExternalFunction.xalan-c++.xml.apache.org"
    exclude-result-prefixes="fb xlink external">

  <xsl:variable name="COVER_IMAGE_PROPERTY" select="'cover-image'"/>
  <xsl:variable name="TOC_NAV_TYPE" select="'toc'"/>
  <xsl:variable name="BODY_CLASS" select="'bodyType'"/>
  <xsl:variable name="TITLE_CLASS" select="'titleType'"/>
  <xsl:variable name="CONTENT_FILE" select="'fb2.html'"/>
  <xsl:variable name="PACKAGE_FILE" select="'content.opf'"/>
  <xsl:variable name="NAV_FILE" select="'nav.html'"/>
  <xsl:variable name="NAV_PROPERTY" select="'nav'"/>
  <xsl:variable name="HTML_MEDIA_TYPE" select="'application/xhtml+xml'"/>
  <xsl:variable name="FB2_MEDIA_TYPE" select="'application/x-fictionbook+xml'"/>
  <xsl:variable name="FB2_ZIP_MEDIA_TYPE" select="'application/x-fictionbook+zip'"/>
  <xsl:variable name="SOURCE_ID" select="'org_src'"/>
  <xsl:variable name="DEFAULT_CSS" select="'default_fb2.css'"/>
  <xsl:variable name="CSS_REL" select="'stylesheet'"/>
  <xsl:variable name="CSS_TYPE" select="'text/css'"/>
  <xsl:variable name="NOTES_BODY" select="'notes'"/>
  <xsl:variable name="LINE_BREAK_TOKEN" select="'LB'"/>
  <xsl:variable name="LINE_CHARACTERS" select="85"/>
  <xsl:variable name="HEURISTIC_CHARACTER" select="'C'"/>
  <xsl:variable name="HYPHENS" select="'&#x2012;&#x2013;-&#x2014;&#x2015;'"/>

  <!-- A person's name: last, middle and first name, one space between the
       ones that are not empty. -->
  <xsl:template name="person_name">
    <xsl:param name="person"/>
    <xsl:variable name="last" select="string($person/fb:last-name[1])"/>
    <xsl:variable name="middle" select="string($person/fb:middle-name[1])"/>
    <xsl:variable name="first" select="string($person/fb:first-name[1])"/>
    <xsl:value-of select="$last"/>
    <xsl:if test="$last != '' and ($middle != '' or $first != '')">
      <xsl:text> </xsl:text>
    </xsl:if>
    <xsl:value-of select="$middle"/>
    <xsl:if test="$middle != '' and $first != ''">
      <xsl:text> </xsl:text>
    </xsl:if>
    <xsl:value-of select="$first"/>
  </xsl:template>

  <!-- A date element's value attribute when not empty, else its text. -->
  <xsl:template name="date_text">
    <xsl:param name="date"/>
    <xsl:choose>
      <xsl:when test="string($date/@value) != ''">
        <xsl:value-of select="$date/@value"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="$date"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- "1" when the first character of text that is not blank is a hyphen. -->
  <xsl:template name="starts_with_hyphen">
    <xsl:param name="text"/>
    <xsl:variable name="first" select="substring(normalize-space($text), 1, 1)"/>
    <xsl:if test="$first != '' and contains($HYPHENS, $first)">1</xsl:if>
  </xsl:template>
</xsl:stylesheet>
)fb2t";

// The parameter originalfile is declared by opf_generation_FB.xsl, so this text works only when
// included there. The media type of the source depends on its last four characters: "book.fb2.zip"
// has 12, the substring from position 9 is ".zip", and the zip type is chosen; the comparison is
// case-sensitive. For the cover, "#cover" becomes the id "cover", and write_b64 does two jobs: it
// writes the decoded image and returns the extension without a dot, so "png" gives "cover.png".
// Only the first image of the first coverpage is used. Images in the text need no item because the
// content file embeds them as data URIs.
const char kText8[] = R"fb2t(<?xml version="1.0" encoding="UTF-8"?>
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
)fb2t";

// Each for-each over a [1] selection acts as a condition as well: with no such element nothing is
// written, so no empty Dublin Core element appears. An annotation becomes a description only when
// it has none of the listed block elements; a single poem or empty-line drops the whole
// description, and a later annotation is not tried because [1] is applied first. The identifier's
// id "uid" must equal the unique-identifier attribute written by opf_generation_FB.xsl. Dates
// prefer the value attribute, through date_text. An ISBN "123" is written as "urn:isbn:123", one
// source element for each isbn.
const char kText9[] = R"fb2t(<?xml version="1.0" encoding="UTF-8"?>
<!-- The metadata section of the package document. -->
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

  <xsl:template name="metadata">
    <xsl:variable name="title_info" select="/fb:FictionBook/fb:description/fb:title-info"/>
    <xsl:variable name="document_info" select="/fb:FictionBook/fb:description/fb:document-info"/>
    <metadata>
      <xsl:for-each select="$title_info/fb:genre">
        <dc:type><xsl:value-of select="."/></dc:type>
      </xsl:for-each>
      <xsl:for-each select="$title_info/fb:author">
        <dc:creator opf:role="aut">
          <xsl:call-template name="person_name">
            <xsl:with-param name="person" select="."/>
          </xsl:call-template>
        </dc:creator>
      </xsl:for-each>
      <xsl:for-each select="$title_info/fb:book-title[1]">
        <dc:title><xsl:value-of select="."/></dc:title>
      </xsl:for-each>
      <xsl:for-each select="$title_info/fb:annotation[1]
          [not(fb:poem or fb:cite or fb:subtitle or fb:table or fb:empty-line)]">
        <dc:description>
          <xsl:for-each select="fb:p">
            <p><xsl:value-of select="."/></p>
          </xsl:for-each>
        </dc:description>
      </xsl:for-each>
      <xsl:for-each select="$title_info/fb:keywords[1]">
        <dc:subject><xsl:value-of select="."/></dc:subject>
      </xsl:for-each>
      <xsl:for-each select="$title_info/fb:date[1]">
        <dc:date>
          <xsl:call-template name="date_text">
            <xsl:with-param name="date" select="."/>
          </xsl:call-template>
        </dc:date>
      </xsl:for-each>
      <xsl:for-each select="$title_info/fb:lang[1]">
        <dc:language><xsl:value-of select="."/></dc:language>
      </xsl:for-each>
      <xsl:for-each select="$document_info/fb:id[1]">
        <dc:identifier id="uid"><xsl:value-of select="."/></dc:identifier>
      </xsl:for-each>
      <xsl:for-each select="$document_info/fb:publisher">
        <dc:publisher>
          <xsl:call-template name="person_name">
            <xsl:with-param name="person" select="."/>
          </xsl:call-template>
        </dc:publisher>
      </xsl:for-each>
      <xsl:for-each select="/fb:FictionBook/fb:description/fb:publish-info/fb:isbn">
        <dc:source><xsl:value-of select="concat('urn:isbn:', .)"/></dc:source>
      </xsl:for-each>
    </metadata>
  </xsl:template>
</xsl:stylesheet>
)fb2t";

// The input is the HTML written by the content stylesheet, so that step has to run first, and the
// class names and h2 elements tested here must match its output. Bodies are found with starts-with
// because a named body has a class such as "bodyType notes". A title of two paragraphs gives two
// links in one li. The nested ol is written only when at least one direct child section has a
// title, which avoids an empty list. A body without a title gives no entry but hands its sections
// to the outer list. In link mode, elements without a template of their own vanish and their text
// stays.
const char kText10[] = R"fb2t(<?xml version="1.0" encoding="UTF-8"?>
<!-- The navigation document of the converted book, from "fb2.html": one
     entry per titled body and section; an untitled section is left out with
     the sections inside it. -->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:h="http://www.w3.org/1999/xhtml"
    xmlns:epub="http://www.idpf.org/2007/ops"
    xmlns:external="http://ExternalFunction.xalan-c++.xml.apache.org"
    xmlns="http://www.w3.org/1999/xhtml"
    exclude-result-prefixes="h external">

  <xsl:import href="generic_utils_FB.xsl"/>

  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:param name="unit_testing" select="'false'"/>

  <xsl:template match="/">
    <html>
      <head>
        <style>li { list-style:none; }</style>
      </head>
      <body>
        <nav epub:type="{$TOC_NAV_TYPE}">
          <ol>
            <xsl:apply-templates
                select="h:html/h:body/h:div[starts-with(@class, $BODY_CLASS)]" mode="nav"/>
          </ol>
        </nav>
      </body>
    </html>
  </xsl:template>

  <!-- The title paragraphs of a body or section. -->
  <xsl:template name="has_title">
    <xsl:if test="h:div[@class = $TITLE_CLASS]/h:h2[normalize-space(.) != '']">1</xsl:if>
  </xsl:template>

  <xsl:template match="h:div | h:section" mode="nav">
    <xsl:variable name="titled">
      <xsl:call-template name="has_title"/>
    </xsl:variable>
    <xsl:choose>
      <xsl:when test="$titled = '1'">
        <li>
          <xsl:variable name="title" select="h:div[@class = $TITLE_CLASS][h:h2]"/>
          <xsl:for-each select="$title/h:h2">
            <a href="{concat($CONTENT_FILE, '#', @id)}">
              <xsl:apply-templates mode="link"/>
            </a>
          </xsl:for-each>
          <xsl:for-each select="$title/h:br">
            <br/>
          </xsl:for-each>
          <xsl:if test="h:section[h:div[@class = $TITLE_CLASS]/h:h2[normalize-space(.) != '']]">
            <ol>
              <xsl:apply-templates select="h:section" mode="nav"/>
            </ol>
          </xsl:if>
        </li>
      </xsl:when>
      <xsl:when test="self::h:div">
        <xsl:apply-templates select="h:section" mode="nav"/>
      </xsl:when>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="h:br | h:strong | h:em | h:span | h:strike | h:sub | h:sup | h:code"
                mode="link">
    <xsl:element name="{local-name()}">
      <xsl:apply-templates mode="link"/>
    </xsl:element>
  </xsl:template>

  <xsl:template match="h:a" mode="link">
    <a href="{@href}">
      <xsl:apply-templates mode="link"/>
    </a>
  </xsl:template>

  <xsl:template match="*" mode="link">
    <xsl:apply-templates mode="link"/>
  </xsl:template>
</xsl:stylesheet>
)fb2t";

// Validation runs first and its text is captured in a variable; when that is not exactly "true",
// no package element is written and the cover image is not written either, since the manifest
// template does that. The imports stand before the includes because XSLT requires it. Each
// included text imports generic_utils_FB.xsl again, which is allowed because every import gets its
// own precedence; including it instead would define the same variables twice at one precedence,
// which is an error. The sections are called in the order that the package format prescribes:
// metadata, manifest, spine.
const char kText11[] = R"fb2t(<?xml version="1.0" encoding="UTF-8"?>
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
)fb2t";

// The idref has to equal the id of a manifest item. manifest_FB.xsl builds that id from
// CONTENT_FILE, whose value is 'fb2.html', while the name is a literal here, so changing the
// constant requires changing this text too; otherwise the spine would point at nothing. The
// navigation document is listed in the manifest only and so is not part of the reading order. The
// template has no match pattern and produces output only when opf_generation_FB.xsl calls it by
// name.
const char kText12[] = R"fb2t(<?xml version="1.0" encoding="UTF-8"?>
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
)fb2t";

// Patterns with a parent, such as fb:poem/fb:title/fb:p, have a higher default priority than plain
// fb:p, so their order in the text does not matter. An epigraph is centred when its longest direct
// paragraph has under 85 characters: 84 centres, 85 aligns left. Extension calls such as
// set_warning sit in the test of an empty xsl:if, which evaluates them for their effect alone. In
// the table style, substring(';', 1, condition) uses the condition as a length of 1 or 0:
// "color:red" gets a closing semicolon, an absent style stays empty. A poem's date is written
// behind each of its author lines.
const char kText13[] = R"fb2t(<?xml version="1.0" encoding="UTF-8"?>
<!-- The elements of an FB2 body as HTML. -->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:fb="http://www.gribuser.ru/xml/fictionbook/2.0"
    xmlns:xlink="http://www.w3.org/1999/xlink"
    xmlns:external="http://ExternalFunction.xalan-c++.xml.apache.org"
    xmlns="http://www.w3.org/1999/xhtml"
    exclude-result-prefixes="fb xlink external">

  <!-- Attributes copied under their own name. -->
  <xsl:template name="copy_id_style">
    <xsl:if test="@id">
      <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
    </xsl:if>
    <xsl:if test="@style">
      <xsl:attribute name="style"><xsl:value-of select="@style"/></xsl:attribute>
    </xsl:if>
  </xsl:template>

  <xsl:template match="fb:body">
    <div>
      <xsl:attribute name="class">
        <xsl:value-of select="$BODY_CLASS"/>
        <xsl:if test="@name">
          <xsl:value-of select="concat(' ', @name)"/>
        </xsl:if>
      </xsl:attribute>
      <xsl:if test="@name">
        <xsl:attribute name="name"><xsl:value-of select="@name"/></xsl:attribute>
      </xsl:if>
      <xsl:apply-templates/>
    </div>
  </xsl:template>

  <xsl:template match="fb:body/fb:image | fb:section/fb:image">
    <div class="divEnclosingImg">
      <xsl:call-template name="img"/>
    </div>
  </xsl:template>

  <xsl:template match="fb:image">
    <xsl:call-template name="img"/>
  </xsl:template>

  <xsl:template name="img">
    <xsl:variable name="id" select="substring(@xlink:href, 2)"/>
    <xsl:variable name="binary" select="/fb:FictionBook/fb:binary[@id = $id][1]"/>
    <xsl:if test="not($binary)">
      <xsl:if test="external:set_warning(32003, $filename, 0, $id, '')"/>
    </xsl:if>
    <img class="imageType"
         src="{concat('data:', $binary/@content-type, ';base64,', string($binary))}">
      <xsl:if test="@id">
        <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="@alt">
        <xsl:attribute name="alt"><xsl:value-of select="@alt"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="@title">
        <xsl:attribute name="title"><xsl:value-of select="@title"/></xsl:attribute>
      </xsl:if>
    </img>
  </xsl:template>

  <xsl:template match="fb:title">
    <div class="{$TITLE_CLASS}">
      <xsl:apply-templates/>
    </div>
  </xsl:template>

  <xsl:template match="fb:section/fb:title/fb:p | fb:body/fb:title/fb:p">
    <h2 class="pType">
      <xsl:if test="@style">
        <xsl:attribute name="style"><xsl:value-of select="@style"/></xsl:attribute>
      </xsl:if>
      <xsl:attribute name="id">
        <xsl:choose>
          <xsl:when test="@id"><xsl:value-of select="@id"/></xsl:when>
          <xsl:when test="$unit_testing = 'true'"/>
          <xsl:otherwise><xsl:value-of select="generate-id()"/></xsl:otherwise>
        </xsl:choose>
      </xsl:attribute>
      <xsl:apply-templates/>
    </h2>
  </xsl:template>

  <xsl:template match="fb:poem/fb:title/fb:p">
    <h3 class="pType">
      <xsl:call-template name="copy_id_style"/>
      <xsl:apply-templates/>
    </h3>
  </xsl:template>

  <xsl:template match="fb:stanza/fb:title/fb:p">
    <h4 class="pType">
      <xsl:call-template name="copy_id_style"/>
      <xsl:apply-templates/>
    </h4>
  </xsl:template>

  <xsl:template match="fb:p">
    <p class="pType">
      <xsl:call-template name="copy_id_style"/>
      <xsl:apply-templates/>
    </p>
  </xsl:template>

  <xsl:template match="fb:subtitle">
    <h4 class="subtitleType">
      <xsl:call-template name="copy_id_style"/>
      <xsl:apply-templates/>
    </h4>
  </xsl:template>

  <!-- The length of a paragraph's line: every text run at its normalised
       length. The runs are halved on each call, so that the depth of the
       recursion grows with the logarithm of their number. -->
  <xsl:template name="line_length">
    <xsl:param name="runs"/>
    <xsl:variable name="count" select="count($runs)"/>
    <xsl:choose>
      <xsl:when test="$count = 0">0</xsl:when>
      <xsl:when test="$count = 1">
        <xsl:value-of select="string-length(normalize-space($runs[1]))"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:variable name="half" select="floor($count div 2)"/>
        <xsl:variable name="left">
          <xsl:call-template name="line_length">
            <xsl:with-param name="runs" select="$runs[position() &lt;= $half]"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:variable name="right">
          <xsl:call-template name="line_length">
            <xsl:with-param name="runs" select="$runs[position() &gt; $half]"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:value-of select="number($left) + number($right)"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The longest line of the paragraphs, halved the same way; a line of
       at least the line's characters may be given as that many. -->
  <xsl:template name="longest_line">
    <xsl:param name="paragraphs"/>
    <xsl:variable name="count" select="count($paragraphs)"/>
    <xsl:choose>
      <xsl:when test="$count = 0">0</xsl:when>
      <xsl:when test="$count = 1">
        <!-- Every character that is not blank counts, so a paragraph with
             a full line of them is long whatever its runs; otherwise only
             its few runs that are not blank are measured. -->
        <xsl:variable name="solid"
            select="string-length(translate(string($paragraphs[1]), ' &#9;&#10;&#13;', ''))"/>
        <xsl:choose>
          <xsl:when test="$solid &gt;= $LINE_CHARACTERS">
            <xsl:value-of select="$solid"/>
          </xsl:when>
          <xsl:otherwise>
            <xsl:call-template name="line_length">
              <xsl:with-param name="runs"
                  select="$paragraphs[1]//text()[normalize-space(.) != '']"/>
            </xsl:call-template>
          </xsl:otherwise>
        </xsl:choose>
      </xsl:when>
      <xsl:otherwise>
        <xsl:variable name="half" select="floor($count div 2)"/>
        <xsl:variable name="left">
          <xsl:call-template name="longest_line">
            <xsl:with-param name="paragraphs" select="$paragraphs[position() &lt;= $half]"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:variable name="right">
          <xsl:call-template name="longest_line">
            <xsl:with-param name="paragraphs" select="$paragraphs[position() &gt; $half]"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:choose>
          <xsl:when test="number($left) &gt;= number($right)">
            <xsl:value-of select="$left"/>
          </xsl:when>
          <xsl:otherwise><xsl:value-of select="$right"/></xsl:otherwise>
        </xsl:choose>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="fb:epigraph">
    <xsl:variable name="longest">
      <xsl:call-template name="longest_line">
        <xsl:with-param name="paragraphs" select="fb:p"/>
      </xsl:call-template>
    </xsl:variable>
    <div>
      <xsl:if test="@id">
        <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
      </xsl:if>
      <xsl:attribute name="class">
        <xsl:choose>
          <xsl:when test="number($longest) &lt; $LINE_CHARACTERS">epigraphType epigraphCenterAlignType</xsl:when>
          <xsl:otherwise>epigraphType epigraphLeftAlignType</xsl:otherwise>
        </xsl:choose>
      </xsl:attribute>
      <xsl:apply-templates/>
    </div>
  </xsl:template>

  <xsl:template match="fb:body/fb:section">
    <section class="sectionType">
      <xsl:if test="@id">
        <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
      </xsl:if>
      <xsl:apply-templates/>
    </section>
    <div style="page-break-after:always">
      <xsl:comment>Hack for chrome</xsl:comment>
    </div>
  </xsl:template>

  <xsl:template match="fb:section">
    <section class="sectionType">
      <xsl:if test="@id">
        <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
      </xsl:if>
      <xsl:apply-templates/>
    </section>
  </xsl:template>

  <xsl:template match="fb:empty-line">
    <br/>
  </xsl:template>

  <xsl:template match="fb:poem">
    <div class="poemType">
      <xsl:if test="@id">
        <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
      </xsl:if>
      <xsl:apply-templates select="fb:title | fb:epigraph | fb:stanza"/>
      <xsl:for-each select="fb:text-author">
        <xsl:call-template name="author_line">
          <xsl:with-param name="date" select="../fb:date[1]"/>
        </xsl:call-template>
      </xsl:for-each>
    </div>
  </xsl:template>

  <xsl:template match="fb:stanza">
    <div class="stanzaType">
      <xsl:apply-templates/>
    </div>
  </xsl:template>

  <xsl:template match="fb:v">
    <span class="vType">
      <xsl:call-template name="copy_id_style"/>
      <xsl:apply-templates/>
    </span>
    <br/>
  </xsl:template>

  <xsl:template match="fb:text-author">
    <xsl:call-template name="author_line"/>
  </xsl:template>

  <!-- An author line: "— " in front unless the text starts with a hyphen,
       and the poem's date behind it. -->
  <xsl:template name="author_line">
    <xsl:param name="date" select="/.."/>
    <xsl:variable name="hyphen">
      <xsl:call-template name="starts_with_hyphen">
        <xsl:with-param name="text" select="string(.)"/>
      </xsl:call-template>
    </xsl:variable>
    <div class="authorType">
      <p>
        <xsl:if test="$hyphen != '1'">
          <xsl:text>&#x2014; </xsl:text>
        </xsl:if>
        <xsl:apply-templates/>
        <xsl:if test="$date">
          <span class="dateType">
            <xsl:text>, </xsl:text>
            <xsl:call-template name="date_text">
              <xsl:with-param name="date" select="$date"/>
            </xsl:call-template>
          </span>
        </xsl:if>
      </p>
    </div>
  </xsl:template>

  <xsl:template match="fb:date">
    <xsl:call-template name="date_text">
      <xsl:with-param name="date" select="."/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template match="fb:cite">
    <div class="citeType">
      <xsl:if test="@id">
        <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
      </xsl:if>
      <xsl:apply-templates/>
    </div>
  </xsl:template>

  <xsl:template match="fb:strong">
    <strong><xsl:apply-templates/></strong>
  </xsl:template>

  <xsl:template match="fb:emphasis">
    <em><xsl:apply-templates/></em>
  </xsl:template>

  <xsl:template match="fb:style">
    <span class="styleType">
      <xsl:if test="@name">
        <xsl:attribute name="name"><xsl:value-of select="@name"/></xsl:attribute>
      </xsl:if>
      <xsl:apply-templates/>
    </span>
  </xsl:template>

  <xsl:template match="fb:a">
    <a href="{@xlink:href}" class="linkType">
      <xsl:if test="@type">
        <xsl:attribute name="type"><xsl:value-of select="@type"/></xsl:attribute>
      </xsl:if>
      <xsl:choose>
        <xsl:when test="@type = 'note'">
          <sup><xsl:apply-templates/></sup>
        </xsl:when>
        <xsl:otherwise><xsl:apply-templates/></xsl:otherwise>
      </xsl:choose>
    </a>
  </xsl:template>

  <xsl:template match="fb:table">
    <table class="tableType" style="{concat(@style, substring(';', 1, string-length(@style) &gt; 0))}">
      <xsl:if test="@id">
        <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
      </xsl:if>
      <xsl:apply-templates/>
    </table>
  </xsl:template>

  <xsl:template match="fb:tr">
    <tr>
      <xsl:if test="@align">
        <xsl:attribute name="style">
          <xsl:value-of select="concat('text-align:', @align, ';')"/>
        </xsl:attribute>
      </xsl:if>
      <xsl:apply-templates/>
    </tr>
  </xsl:template>

  <xsl:template match="fb:td | fb:th">
    <xsl:element name="{local-name()}">
      <xsl:if test="@id">
        <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="@colspan">
        <xsl:attribute name="colspan"><xsl:value-of select="@colspan"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="@rowspan">
        <xsl:attribute name="rowspan"><xsl:value-of select="@rowspan"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="@style or @align or @valign">
        <xsl:attribute name="style">
          <xsl:if test="@style"><xsl:value-of select="concat(@style, ';')"/></xsl:if>
          <xsl:if test="@align">
            <xsl:value-of select="concat('text-align:', @align, ';')"/>
          </xsl:if>
          <xsl:if test="@valign">
            <xsl:value-of select="concat('vertical-align:', @valign, ';')"/>
          </xsl:if>
        </xsl:attribute>
      </xsl:if>
      <xsl:apply-templates/>
    </xsl:element>
  </xsl:template>

  <xsl:template match="fb:annotation">
    <div class="annotationType">
      <xsl:if test="@id">
        <xsl:attribute name="id"><xsl:value-of select="@id"/></xsl:attribute>
      </xsl:if>
      <xsl:apply-templates/>
    </div>
  </xsl:template>

  <xsl:template match="fb:sub">
    <sub><xsl:apply-templates/></sub>
  </xsl:template>

  <xsl:template match="fb:sup">
    <sup><xsl:apply-templates/></sup>
  </xsl:template>

  <xsl:template match="fb:code">
    <code><xsl:apply-templates/></code>
  </xsl:template>

  <xsl:template match="fb:strikethrough">
    <strike><xsl:apply-templates/></strike>
  </xsl:template>
</xsl:stylesheet>
)fb2t";

// The schemas allow several book-title and lang elements, but the package needs exactly one of
// each, so none or two of either records error 36004 and gives "false". Titles in src-title-info
// are not counted. More than one document id only records warning 32002 and does not change the
// result. The word true must stay directly between the tags of its xsl:when: with a line break
// around it the text would include that white space, and the comparison with 'true' in
// opf_generation_FB.xsl would fail, leaving no package. The external functions are called inside
// tests because XSLT evaluates expressions only in such places.
const char kText14[] = R"fb2t(<?xml version="1.0" encoding="UTF-8"?>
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
)fb2t";

}  // namespace

// The names are the ones the texts use for each other in xsl:import, xsl:include and
// schemaLocation, for example "FictionBookGenres.xsd", so renaming an entry means changing each
// text that refers to it. default_fb2.css must also equal the constant DEFAULT_CSS, which the
// content file links to. The numbering of the arrays follows the order of this table, which has 15
// entries. A new text needs an array, a row and a matching kFB2EmbeddedTextCount: with too small a
// count the table does not compile, with too large a one the last entries are left without a text.
// The arrays have static storage, so they stay valid while the program runs.
const VXMEmbeddedText kFB2EmbeddedTexts[kFB2EmbeddedTextCount] = {
    {"content_generation_FB.xsl", kText0},
    {"default_fb2.css", kText1},
    {"FictionBook2.xsd", kText2},
    {"FictionBook2_2.xsd", kText3},
    {"FictionBookGenres.xsd", kText4},
    {"FictionBookLang.xsd", kText5},
    {"FictionBookLinks.xsd", kText6},
    {"generic_utils_FB.xsl", kText7},
    {"manifest_FB.xsl", kText8},
    {"metadata_FB.xsl", kText9},
    {"nav_generation_FB.xsl", kText10},
    {"opf_generation_FB.xsl", kText11},
    {"spine_FB.xsl", kText12},
    {"tag_mapping_FB.xsl", kText13},
    {"validation_xml_FB.xsl", kText14},
};
