#include "TavoFormat/EBookSearcher.h"

// Out of line so that each searcher's virtual table lives in one object file.
EBookSearcher::~EBookSearcher() = default;
HTMLEBookSearcher::~HTMLEBookSearcher() = default;
TXTEBookSearcher::~TXTEBookSearcher() = default;
