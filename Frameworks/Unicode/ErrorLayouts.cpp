// The layout columns of the message tables, built at compile time from rows
// of codes that share a layout (codes not named lay out a bare line end).
#include "Unicode/ErrorMessages.h"

namespace {

// Turns short lists of code ranges into one layout entry per message code, so that the message
// writers can find a layout by indexing with the code. Each range includes both its first and last
// code. The lists are checked, then expanded, during compilation, and the resulting arrays are
// what the rest of the program reads.
template <typename Layout>
struct CodeRun {
  int first;
  int last;
  Layout layout;
};

// Runs name codes of the table, in ascending order, each code once.
template <typename Layout, std::size_t R>
constexpr bool well_formed(int table_size, const CodeRun<Layout> (&runs)[R]) {
  // Lowest code the next run may start at. After {2, 12} it is 13, so a run starting at 12 is
  // rejected as an overlap while one starting at 18 leaves a gap.
  int next = 0;
  for (const CodeRun<Layout>& run : runs) {
    // Since next starts at 0, this also rejects negative codes; the last test keeps the writes in
    // column inside the array.
    if (run.first < next || run.last < run.first || run.last >= table_size) return false;
    next = run.last + 1;
  }
  return true;
}

// R is deduced from the runs, but N appears only in the result, so callers must name Layout and N.
template <typename Layout, int N, std::size_t R>
constexpr std::array<Layout, N> column(const CodeRun<Layout> (&runs)[R]) {
  // Value-initialised, so codes in no run keep the layout whose value is 0.
  std::array<Layout, N> out{};
  for (const CodeRun<Layout>& run : runs)
    for (int code = run.first; code <= run.last; ++code) out[code] = run.layout;
  return out;
}

using E = ErrorLineLayout;
constexpr CodeRun<E> kErrorRuns[] = {
    {2, 12, E::kInFile},         {18, 46, E::kNodeLineFile},   {50, 59, E::kNodeLineFile},
    {65, 82, E::kNodeLineFile},  {109, 116, E::kLineNumber},   {117, 131, E::kInternet},
    {146, 153, E::kInFile},      {154, 163, E::kNodeLineFile}, {172, 172, E::kNameFirst},
    {174, 192, E::kInFile},      {193, 207, E::kNodeLineFile}, {225, 225, E::kNameFirst},
    {234, 235, E::kNameFirst},   {251, 265, E::kNameFirst},    {266, 268, E::kNameInPattern},
    {269, 269, E::kNamePattern}, {270, 272, E::kNameFirst},    {278, 284, E::kNodeLineFile},
    {285, 296, E::kNames},
};

using W = WarningLineLayout;
// Code 40 stands apart from its kUrl neighbours because its second value may select an error text
// (117 to 131); otherwise it is laid out like them.
constexpr CodeRun<W> kWarningRuns[] = {
    {3, 3, W::kInFile},          {6, 6, W::kSize},           {7, 10, W::kNodeLineFile},
    {11, 12, W::kInFile},        {13, 16, W::kNodeLineFile}, {17, 20, W::kTagLineFile},
    {21, 25, W::kNodeLineFile},  {29, 38, W::kNodeLineFile}, {39, 39, W::kUrl},
    {40, 40, W::kRequest},       {41, 43, W::kUrl},          {57, 64, W::kNodeLineFile},
    {68, 71, W::kSpacedName},    {72, 75, W::kNodeLineFile}, {76, 91, W::kSpacedName},
    {92, 105, W::kNodeLineFile}, {106, 111, W::kSpacedName}, {112, 112, W::kAnchorInFile},
    {113, 116, W::kSpacedName},  {126, 126, W::kSpacedName}, {128, 128, W::kSpacedName},
    {135, 135, W::kNameDetail},  {141, 141, W::kRange},      {158, 158, W::kSpacedName},
};

using I = InfoLineLayout;
// Order matters here too: a new code inside an existing range means splitting that run.
constexpr CodeRun<I> kInfoRuns[] = {
    {1, 2, I::kUrl},        {3, 3, I::kCount},      {4, 11, I::kUrl},
    {12, 13, I::kQuoted},   {14, 15, I::kCount},    {16, 16, I::kIndexName},
    {17, 18, I::kCount},    {19, 19, I::kKeyType},  {20, 20, I::kCount},
    {21, 25, I::kUrl},      {26, 27, I::kQuoted},   {28, 31, I::kUrl},
    {32, 32, I::kPercent},  {33, 33, I::kQuoted},   {34, 34, I::kDigit},
    {35, 36, I::kUrl},      {37, 37, I::kCount},    {38, 38, I::kUrl},
    {39, 40, I::kName},     {41, 43, I::kUrl},      {44, 52, I::kRecords},
    {53, 62, I::kCount},    {65, 65, I::kPercent},  {66, 66, I::kEntries},
    {76, 77, I::kCount},    {81, 81, I::kPlugin},   {82, 82, I::kNameDetail},
    {109, 109, I::kQuoted}, {111, 111, I::kQuoted}, {115, 115, I::kQuoted},
};

// A misplaced, overlapping or out-of-range run stops the build here.
static_assert(well_formed(kErrorTextCount, kErrorRuns));
static_assert(well_formed(kWarningTextCount, kWarningRuns));
static_assert(well_formed(kInfoTextCount, kInfoRuns));

constexpr auto kErrorColumn = column<E, kErrorTextCount>(kErrorRuns);
constexpr auto kWarningColumn = column<W, kWarningTextCount>(kWarningRuns);
constexpr auto kInfoColumn = column<I, kInfoTextCount>(kInfoRuns);

}  // namespace

// Indexed by code without a further check, so the writers test the code's range first.
const std::array<ErrorLineLayout, kErrorTextCount> kgErrorLayouts = kErrorColumn;
const std::array<WarningLineLayout, kWarningTextCount> kgWarningLayouts = kWarningColumn;
const std::array<InfoLineLayout, kInfoTextCount> kgInfoLayouts = kInfoColumn;
