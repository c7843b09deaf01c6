// Message codes that a build (TavoGen) and its generation context raise
// (texts in the converter's catalogues).
#pragma once

#include "Foundation/Error.h"
#include "Unicode/String.h"

// ---- Errors -----------------------------------------------------------------------------
inline constexpr Error::EErrorCode kErrTempFile = 21010;
inline constexpr Error::EErrorCode kErrTitleNotSet = 21011;
inline constexpr Error::EErrorCode kErrTextEncodingConversion = 21015;
inline constexpr Error::EErrorCode kErrTocNotBuilt = 24001;
inline constexpr Error::EErrorCode kErrNavNotBuilt = 24012;
inline constexpr Error::EErrorCode kErrTrailingEntries = 23020;
inline constexpr Error::EErrorCode kErrContiguousMemory = 23024;
inline constexpr Error::EErrorCode kErrCannotReopenText = 21009;  // the path

// ---- Warnings -----------------------------------------------------------------------------
inline constexpr Error::EWarningCode kWarnHyperlinkNotResolved = 14001;
inline constexpr Error::EWarningCode kWarnStartReadingUnresolved = 14003;
inline constexpr Error::EWarningCode kWarnGuideTitleEmpty = 14021;
inline constexpr Error::EWarningCode kWarnGuideTypeEmpty = 14022;
inline constexpr Error::EWarningCode kWarnGuideNotAdded = 14023;   // the type
inline constexpr Error::EWarningCode kWarnFontTooSmall = 14030;    // the path
inline constexpr Error::EWarningCode kWarnOutsidePackage = 14211;  // the path
inline constexpr Error::EWarningCode kWarnDuplicateId = 14212;     // -, file, id
inline constexpr Error::EWarningCode kWarnNestedForm = 14215;
inline constexpr Error::EWarningCode kWarnWidgetOutsideForm = 14218;
inline constexpr Error::EWarningCode kWarnFormEndWithoutForm = 14219;
inline constexpr Error::EWarningCode kWarnExternalAnchorAgain = 14220;  // file, name
inline constexpr Error::EWarningCode kWarnFormNameUsed = 14221;         // the old name
inline constexpr Error::EWarningCode kWarnSourcesFailed = 20001;
inline constexpr Error::EWarningCode kWarnNavFallback = 30015;

// ---- Information -------------------------------------------------------------------------
inline constexpr Error::EInfoCode kInfoParsingFile = 1003;  // the path
inline constexpr Error::EInfoCode kInfoIntroducedEntities = 1004;
inline constexpr Error::EInfoCode kInfoResolvingStartReading = 1008;
inline constexpr Error::EInfoCode kInfoResolvingGuide = 1009;
inline constexpr Error::EInfoCode kInfoSavingTavo = 1031;
inline constexpr Error::EInfoCode kInfoBuiltSuccessfully = 1032;
inline constexpr Error::EInfoCode kInfoBuiltWithWarnings = 1033;
inline constexpr Error::EInfoCode kInfoBuildFailed = 1034;
inline constexpr Error::EInfoCode kInfoBuildingToc = 1049;  // the NCX path

// The text registered as a message parameter (kNoValue when it cannot be).
uint32_t f_message_name(const String& text);
