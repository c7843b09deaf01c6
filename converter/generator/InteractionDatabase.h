// Medical interaction databases: drugs with their therapeutic classes and
// the interacting pairs of classes with a description, read from two XML
// documents into three tables of a build's index collection:
//   part 1  drug definitions    entry per drug;  tag 40 (296): its classes'
//                               entries in part 2
//   part 2  drug interactions   entry per class; tag 23 (279): interacting
//                               classes of this table; tag 37 (293), paired
//                               in order: the descriptions' entries in part 3
//   part 3  description strings a string index (kind 3), one per distinct text
// Elements (names compared ignoring ASCII case; others ignored):
//   definitions   id_Specialite > Name (drug name text), ClassName (class text)...
//   interactions  interaction > class1, class2, desc (text children)
//
// Failure: true on failure; warnings 16001 and 16002 go to the message
// sink. Thread safety: one build's thread.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/Error.h"
#include "Unicode/String.h"

class IndexCollection;
class MemBuildIndex;
class MemBuildStringIdx;
class XmlParser;

inline constexpr Error::EWarningCode kWarnNewDrugDefinition = 16001;
inline constexpr Error::EWarningCode kWarnNewClassDefinition = 16002;
inline constexpr Error::EErrorCode kErrInteractionDatabase = 23004;

// The drugs of a parsed definitions document into definitions, their
// classes into interactions (16001 and 16002 for new labels of merged
// tables). True when some entry could not be made.
[[nodiscard]] bool f_add_drug_definitions(Error& sink, const XmlParser& document,
                                          MemBuildIndex& definitions, MemBuildIndex& interactions,
                                          bool definitions_merged, bool interactions_merged);
// The interactions of a parsed document into interactions, with their
// descriptions. True when some entry or tag could not be made.
[[nodiscard]] bool f_add_drug_interactions(Error& sink, const XmlParser& document,
                                           MemBuildIndex& interactions,
                                           MemBuildStringIdx& descriptions);

// Replaces a build's collection by a new one for the code page and
// language; true when it was created.
[[nodiscard]] bool f_reset_indexes(std::unique_ptr<IndexCollection>& collection, uint32_t code_page,
                                   uint16_t language);
// Parses both files into the collection's interaction tables (mode 1:
// merge into the named index of that name, 2: into the key index, else a
// separate table); errors (23004) are raised on build. True when the
// database was built.
[[nodiscard]] bool f_add_interaction_database(
    IndexCollection* collection, Error& build, const String& definitions_path,
    const String& definitions_name, int32_t definitions_mode, const String& interactions_path,
    const String& interactions_name, int32_t interactions_mode);
