// Message codes that the record assembler and the Huffdic compressor raise
// (texts in the converter's catalogues).
#pragma once

#include "Foundation/Error.h"

// ---- Errors ---------------------------------------------------------------------------
inline constexpr Error::EErrorCode kErrUserCanceled = 100;
inline constexpr Error::EErrorCode kErrStorageMemory = 2001;
inline constexpr Error::EErrorCode kErrCannotWriteOutputFile = 21008;
inline constexpr Error::EErrorCode kErrCouldNotOpenFile = 21009;  // the path
inline constexpr Error::EErrorCode kErrCannotCreateTempFile = 21010;
inline constexpr Error::EErrorCode kErrNotEnoughMemory = 23015;
inline constexpr Error::EErrorCode kErrTooMuchText = 23017;
inline constexpr Error::EErrorCode kErrTrailingBytes = 23020;
inline constexpr Error::EErrorCode kErrBookTooLarge = 23026;
inline constexpr Error::EErrorCode kErrHuffmanCodeTooLong = 26001;
inline constexpr Error::EErrorCode kErrHuffdicVerification = 26003;
inline constexpr Error::EErrorCode kErrHuffdicTempFile = 26004;

// ---- Warnings -------------------------------------------------------------------------
inline constexpr Error::EWarningCode kWarnStorageAllocation = 2002;     // bytes asked for
inline constexpr Error::EWarningCode kWarnDatabaseNameAltered = 14214;  // the new name

// ---- Information ----------------------------------------------------------------------
inline constexpr Error::EInfoCode kInfoMergingFile = 1005;         // the path
inline constexpr Error::EInfoCode kInfoRecordCount = 1017;         // records
inline constexpr Error::EInfoCode kInfoBuildingRecord = 1018;      // record number
inline constexpr Error::EInfoCode kInfoTextCompressedTo = 1039;    // whole, hundredths
inline constexpr Error::EInfoCode kInfoDocumentIdentifier = 1040;  // the name
inline constexpr Error::EInfoCode kInfoFileFormatVersion = 1041;   // the version
inline constexpr Error::EInfoCode kInfoRecordSize = 1044;          // bytes
inline constexpr Error::EInfoCode kInfoComputingRanges = 1045;
inline constexpr Error::EInfoCode kInfoFoundRange = 1046;  // block name and range
inline constexpr Error::EInfoCode kInfoStatsText = 2001;   // bytes, records
inline constexpr Error::EInfoCode kInfoStatsPictures = 2002;
inline constexpr Error::EInfoCode kInfoStatsIndexes = 2003;
inline constexpr Error::EInfoCode kInfoStatsTrailing = 2004;
inline constexpr Error::EInfoCode kInfoStatsFrames = 2005;
inline constexpr Error::EInfoCode kInfoStatsOther = 2006;
inline constexpr Error::EInfoCode kInfoStatsTotal = 2007;
inline constexpr Error::EInfoCode kInfoCompilingText = 4001;    // level
inline constexpr Error::EInfoCode kInfoCompressionPass = 4002;  // pass
inline constexpr Error::EInfoCode kInfoHuffdicTooSmall = 4004;
inline constexpr Error::EInfoCode kInfoHuffdicVerified = 4005;
inline constexpr Error::EInfoCode kInfoHuffdicRatio = 4006;       // whole, hundredths
inline constexpr Error::EInfoCode kInfoHuffdicDictionary = 4007;  // bytes, entries

// ---- Media, auxiliary records and the join -------------------------------------------
inline constexpr Error::EWarningCode kWarnSourceFileNotFound = 14011;  // the path
inline constexpr Error::EWarningCode kWarnMediaNotSupported = 14012;   // the path
inline constexpr Error::EWarningCode kWarnMediaTooBig = 14014;         // the path
inline constexpr Error::EWarningCode kWarnImageInvalid = 14015;        // the path
inline constexpr Error::EWarningCode kWarnFontNotCompressed = 14027;   // the path
inline constexpr Error::EWarningCode kWarnPostScriptFont = 14029;      // the path
inline constexpr Error::EWarningCode kWarnHdImagesDropped = 14225;
inline constexpr Error::EErrorCode kErrFixedLayoutImageSize = 21019;  // limit, the path
inline constexpr Error::EErrorCode kErrFinalBuildFailed = 23028;
