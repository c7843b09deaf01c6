// Message codes of the dictionary markup handlers (texts in the
// converter's catalogues).
#pragma once

#include "Foundation/Error.h"

inline constexpr Error::EWarningCode kWarnEmptyKey = 14004;
inline constexpr Error::EWarningCode kWarnIformWithoutValue = 14005;
inline constexpr Error::EWarningCode kWarnNoInflections = 14006;
inline constexpr Error::EWarningCode kWarnEntryWithoutOrth = 14007;
inline constexpr Error::EWarningCode kWarnFormatLabelSpace = 14025;
inline constexpr Error::EErrorCode kErrDictionaryIndex = 21012;
inline constexpr Error::EErrorCode kErrNestedEntriesAndShorts = 22001;
inline constexpr Error::EErrorCode kErrUnnamedSubentry = 22002;
inline constexpr Error::EErrorCode kErrExtendsMissing = 22003;
inline constexpr Error::EErrorCode kErrStringAttributes = 22004;
inline constexpr Error::EErrorCode kErrPropertyName = 22005;
inline constexpr Error::EErrorCode kErrFormatLabelSyntax = 22012;
inline constexpr Error::EErrorCode kErrInconsistentExact = 22013;
