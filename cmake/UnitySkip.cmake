# Sources that compile alone in the batched builds: each has
# file-local names (anonymous namespaces, statics, using-declarations) that
# clash with a neighbour's when several files share one translation unit.
set(UNITY_SKIP_SOURCES
  Frameworks/Foundation/XmlAccess.cpp
  Frameworks/Foundation/XmlEdit.cpp
  Frameworks/Foundation/XmlParserHooks.cpp
  Frameworks/Foundation/XmlParserParse.cpp
  Frameworks/System/PDBFileRecords.cpp
  Frameworks/System/PDBFileStream.cpp
  Frameworks/Tavo8SDK/BookMetadata.cpp
  Frameworks/Tavo8SDK/ContentProvider.cpp
  Frameworks/Tavo8SDK/MetadataProvider.cpp
  Frameworks/Tavo8SDK/Tavo8ICUWordIterator.cpp
  Frameworks/Tavo8SDK/Tavo8WordIterator.cpp
  Frameworks/Tavo8SDK/TavoFileWords.cpp
  Frameworks/Tavo8SDK/WordBreakMapWriter.cpp
  Frameworks/TavoFormat/DictionaryInflection.cpp
  Frameworks/TavoFormat/DictionarySearch.cpp
  Frameworks/TavoFormat/EBookEnumerator.cpp
  Frameworks/TavoFormat/EBookFile.cpp
  Frameworks/TavoFormat/EBookPDBNamedElements.cpp
  Frameworks/TavoFormat/EmbeddedIndex.cpp
  Frameworks/TavoFormat/EmbeddedIndexDictionary.cpp
  Frameworks/TavoFormat/ExtraHeaderData.cpp
  Frameworks/TavoFormat/ExtraHeaderDataBuilder.cpp
  Frameworks/TavoFormat/GenBase.cpp
  Frameworks/TavoFormat/HTMLEBookParser.cpp
  Frameworks/TavoFormat/Index.cpp
  Frameworks/TavoFormat/IndexGlob.cpp
  Frameworks/TavoFormat/IndexQuerySteps.cpp
  Frameworks/TavoFormat/IndexRecord.cpp
  Frameworks/TavoFormat/IndexSearch.cpp
  Frameworks/TavoFormat/QLVInterpretHeap.cpp
  Frameworks/TavoFormat/QLVInterpretText.cpp
  Frameworks/TavoFormat/QLVJavaScriptDate.cpp
  Frameworks/TavoFormat/QLVJavaScriptLexical.cpp
  Frameworks/TavoFormat/QLVJavaScriptMath.cpp
  Frameworks/TavoFormat/TXTEBookSearcher.cpp
  Frameworks/TavoFormat/TagStack.cpp
  converter/css/CSSFontFace.cpp
  converter/css/CSSParser.cpp
  converter/css/CSSParserAtRules.cpp
  converter/css/CSSParserLoad.cpp
  converter/css/CSSParserStyles.cpp
  converter/css/CSSParserUrls.cpp
  converter/css/CSSRule.cpp
  converter/css/CSSSelectorTransformer.cpp
  converter/css/CSSTagStyle.cpp
  converter/css/CSSTagStyleMarkup.cpp
  converter/css/CSSTransformer.cpp
  converter/css/CssReferences.cpp
  converter/driver/BuildParameters.cpp
  converter/driver/OPFManifest.cpp
  converter/driver/OPFMetadata.cpp
  converter/driver/OPFParser.cpp
  converter/driver/XOPFParser.cpp
  converter/driver/XmlMakeAudioConvertPlugin.cpp
  converter/driver/XmlMakeTocPlugin.cpp
  converter/driver/XmlMakeWork.cpp
  converter/driver/XslIncludeGraph.cpp
  converter/generator/BoundaryJoin.cpp
  converter/generator/EBookFramesetBuilder.cpp
  converter/generator/HtmlBuild.cpp
  converter/generator/MemBuildIndexWrite.cpp
  converter/generator/Record0.cpp
  converter/generator/ResourceContainerBuilder.cpp
  converter/generator/TavoAssembler.cpp
  converter/generator/TavoAssemblerAuxiliary.cpp
  converter/generator/TavoAssemblerMedia.cpp
  converter/generator/TavoAssemblerMerge.cpp
  converter/importers/FB2EmbeddedTexts.cpp
  converter/importers/FB2Processor.cpp
  converter/importers/PageMapBuilder.cpp
  converter/importers/PositionMap.cpp
  converter/importers/WorkTreeRemoval.cpp
  converter/importers/XMDFEmbeddedTexts.cpp
  converter/importers/XMDFProcessor.cpp
  converter/messages/ChineseErrorMessages.cpp
  converter/messages/FrenchErrorMessages.cpp
  converter/messages/GermanErrorMessages.cpp
  converter/messages/ItalianErrorMessages.cpp
  converter/messages/JapaneseErrorMessages.cpp
  converter/messages/PortugueseErrorMessages.cpp
  converter/messages/RussianErrorMessages.cpp
  converter/messages/SpanishErrorMessages.cpp
  converter/messages/XmlLibraryTextsChinese.cpp
  converter/messages/XmlLibraryTextsEnglish.cpp
  converter/messages/XmlLibraryTextsFrench.cpp
  converter/messages/XmlLibraryTextsGerman.cpp
  converter/messages/XmlLibraryTextsItalian.cpp
  converter/messages/XmlLibraryTextsJapanese.cpp
  converter/messages/XmlLibraryTextsPortuguese.cpp
  converter/messages/XmlLibraryTextsRussian.cpp
  converter/messages/XmlLibraryTextsSpanish.cpp
  converter/pipeline/EmbeddedPackage.cpp
  converter/pipeline/FullFragmentor.cpp
  converter/pipeline/LinkListener.cpp
  converter/pipeline/MediaCollection.cpp
  converter/pipeline/MediaText.cpp
  converter/pipeline/RegionMagnificationListener.cpp
  converter/pipeline/SourceAdder.cpp
  converter/pipeline/SourceAdderArchive.cpp
  converter/pipeline/SourceAdderHelper.cpp
  converter/pipeline/SvgParser.cpp
  converter/pipeline/Tag.cpp
  converter/v7builder/DictionaryEntries.cpp
  converter/v7builder/DictionaryKeys.cpp
  converter/v7builder/FormTag.cpp
  converter/v7builder/HtmlParser.cpp
  converter/v7builder/HtmlParserAnchors.cpp
  converter/v7builder/HtmlParserForms.cpp
  converter/v7builder/HtmlParserHooks.cpp
  converter/v7builder/HtmlParserLinks.cpp
  converter/v7builder/HtmlParserMedia.cpp
  converter/v7builder/HtmlParserScripts.cpp
  converter/v7builder/ScriptChecks.cpp
  converter/v7builder/ServerScripts.cpp
  hooks/ChineseLanguageOptions.cpp
  hooks/JapaneseLanguageOptions.cpp
  platform/imagekit/GifCodec.cpp
  platform/imagekit/Image.cpp
  platform/imagekit/ImageHeader.cpp
  platform/imagekit/Jpeg2000Codec.cpp
  platform/imagekit/PngCodec.cpp
  platform/webengine/ScriptBindings.cpp
  platform/webengine/ScriptStyleBindings.cpp
  platform/webengine/StyleBuilder.cpp
  source/cross/VLX/ReaderTavo8/DocumentIndexerWebCore.cpp
  source/cross/VLX/ReaderTavo8/DocumentIndexerWebCoreFixedLayout.cpp
  # A using-directive for the web engine's namespace, whose String is not
  # the framework's.
  tools/bookview/WebPage.cpp
  # Reads the message catalogue's headers, whose FragmentPosition is not the
  # position map's.
  tools/bookdump/converter/tomeforge8.cpp
)

# A source property holds in the folder that defines the target, so the list
# is set in every folder of the build.
function(unity_skip_in dir)
  list(TRANSFORM UNITY_SKIP_SOURCES PREPEND "${PROJECT_SOURCE_DIR}/" OUTPUT_VARIABLE paths)
  set_property(SOURCE ${paths} DIRECTORY ${dir} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    unity_skip_in(${child})
  endforeach()
endfunction()
unity_skip_in(${PROJECT_SOURCE_DIR})

# The converter's XSLT module picks these libraries' objects by file name,
# so that the program and the module never hold the same object twice: they
# keep one object per file.
set_target_properties(converter_library_messages converter_css PROPERTIES UNITY_BUILD OFF)
# The thread tests link the framework's base layer alone and take from it
# only the objects they call; a batch would drag in its neighbours' needs.
set_target_properties(fw_base_common fw_base fw_base_conv PROPERTIES UNITY_BUILD OFF)
