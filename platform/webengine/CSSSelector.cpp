/*
 * Turns CSS tokens into selector lists and writes such lists back out as text. Parsing is
 * recursive descent over one moving cursor: a list reads complex selectors, these read compounds,
 * and a compound reads its tag, id, class, attribute and pseudo parts. Arguments of functional
 * pseudo-classes go to a nested parser over just their own tokens, so an inner selector has its
 * specificity before the outer one is counted. Failure is an empty optional or false passed
 * upwards, and it voids the whole list except inside a forgiving one. Compounds are stored
 * rightmost first, and the serializer walks them backwards to restore the written order.
 */
#include "platform/webengine/CSSSelector.h"

#include <algorithm>

namespace WebCore {

namespace {

using T = CSSTokenType;

// Holds a cursor over the half-open range from p_ to end_. A method that succeeds leaves the
// cursor just past what it read. One that fails may leave it anywhere, so callers either give up
// or reset it, as forgivingList() does.
class SelectorParser {
 public:
  SelectorParser(const CSSToken* begin, const CSSToken* end, const NamespaceMap& namespaces)
      : p_(begin), end_(end), namespaces_(namespaces) {}

  // The strict form: one selector that fails, or any token other than a comma after a selector,
  // voids everything read so far. The list ends only when the range is used up.
  std::optional<SelectorList> list() {
    SelectorList selectors;
    for (;;) {
      skipSpace();
      std::optional<ComplexSelector> complex = complexSelector();
      if (!complex) return std::nullopt;
      selectors.push_back(std::move(*complex));
      skipSpace();
      if (atEnd()) return selectors;
      if (!peek().is(T::Comma)) return std::nullopt;
      ++p_;
    }
  }

  // A forgiving list, as :is() and :where() take: a selector that does not
  // parse, or names a pseudo-element, is left out instead of voiding the
  // list, which may end up empty (matching nothing).
  SelectorList forgivingList() {
    SelectorList selectors;
    while (!atEnd()) {
      skipSpace();
      // Remembered because a failed parse can stop in the middle of a selector, even inside
      // brackets. The scan for the next comma therefore starts again from here, whether or not the
      // selector was kept.
      const CSSToken* start = p_;
      std::optional<ComplexSelector> complex = complexSelector();
      skipSpace();
      // complexSelector() also succeeds when it stops before a closing parenthesis, so the end of
      // the range or a comma is checked here as well. For ":is(a, ::before, b)" the list keeps a
      // and b.
      if (complex && (atEnd() || peek().is(T::Comma)) && complex->pseudoElement == PseudoId::None)
        selectors.push_back(std::move(*complex));
      // On to the comma ending this selector, past any nested blocks.
      p_ = start;
      // Commas inside nested brackets belong to the inner arguments: in ":not(a, b), c" only the
      // second comma is met at depth 0. The depth > 0 test keeps a stray closing bracket from
      // driving the count negative and hiding later commas.
      int depth = 0;
      while (!atEnd() && !(depth == 0 && p_->is(T::Comma))) {
        if (p_->is(T::Function) || p_->is(T::LeftParen) || p_->is(T::LeftBracket)) ++depth;
        if ((p_->is(T::RightParen) || p_->is(T::RightBracket)) && depth > 0) --depth;
        ++p_;
      }
      if (!atEnd()) ++p_;
    }
    return selectors;
  }

 private:
  bool atEnd() const { return p_ == end_; }
  // Looking beyond the range yields a default token instead of reading past end_, so the lookahead
  // tests need no bounds check of their own. The shared token is static, which keeps the returned
  // reference valid.
  const CSSToken& peek(size_t n = 0) const {
    static const CSSToken eof;
    return p_ + n < end_ ? p_[n] : eof;
  }
  void skipSpace() {
    while (!atEnd() && p_->is(T::Whitespace)) ++p_;
  }

  // Reads compounds joined by combinators and stops before a comma, a closing parenthesis or the
  // end without consuming it; the caller decides whether that stop is acceptable.
  std::optional<ComplexSelector> complexSelector() {
    std::vector<CompoundSelector> leftToRight;
    // The combinator last read, waiting for the compound on its right. The leftmost compound has
    // none before it and so gets None.
    CompoundSelector::Relation pending = CompoundSelector::None;
    PseudoId pseudoElement = PseudoId::None;
    for (;;) {
      // Reached with a pseudo-element set only when a combinator followed it, as in "a::before >
      // b".
      if (pseudoElement != PseudoId::None) return std::nullopt;  // nothing after ::before
      std::optional<CompoundSelector> compound = compoundSelector(pseudoElement);
      if (!compound) return std::nullopt;
      compound->relation = pending;
      leftToRight.push_back(std::move(*compound));
      // A combinator, or the end of this selector.
      const bool space = !atEnd() && p_->is(T::Whitespace);
      skipSpace();
      if (atEnd() || peek().is(T::Comma) || peek().is(T::RightParen)) break;
      if (peek().isDelim('>')) {
        pending = CompoundSelector::Child;
        ++p_;
      } else if (peek().isDelim('+')) {
        pending = CompoundSelector::Adjacent;
        ++p_;
      } else if (peek().isDelim('~')) {
        pending = CompoundSelector::Sibling;
        ++p_;
      } else if (space) {
        pending = CompoundSelector::Descendant;
      } else {
        return std::nullopt;
      }
      skipSpace();
    }
    // Relations move one step: each compound keeps how it relates to the
    // compound on its left, read from the right.
    ComplexSelector complex;
    complex.pseudoElement = pseudoElement;
    // "a > b c" ends up as c with Descendant, b with Child and a with None. Index 0 is thus the
    // rightmost compound, an order complexText() depends on.
    for (size_t i = leftToRight.size(); i-- > 0;) complex.compounds.push_back(leftToRight[i]);
    unsigned a = 0, b = 0, c = 0;
    for (const CompoundSelector& compound : complex.compounds)
      for (const SimpleSelector& simple : compound.simples) count(simple, a, b, c);
    // Packs three counts into one number that compares in order of weight. Each is held at 255 so
    // that it cannot carry into the next: 256 classes must not equal one id. "#a .b c" gives 1, 1,
    // 1, which is 65536 + 256 + 1 = 65793.
    complex.specificity = (std::min(a, 255u) << 16) | (std::min(b, 255u) << 8) | std::min(c, 255u);
    return complex;
  }

  // Adds the weight of one simple selector to the running id, class and type counts. It reads the
  // finished specificity of the selectors in negations, so those must be parsed before the outer
  // selector is counted.
  static void count(const SimpleSelector& simple, unsigned& a, unsigned& b, unsigned& c) {
    switch (simple.match) {
      case SimpleSelector::Universal:
        break;
      case SimpleSelector::Tag:
      case SimpleSelector::PseudoElement:
        ++c;
        break;
      case SimpleSelector::Id:
        ++a;
        break;
      case SimpleSelector::PseudoClass:
        // :where() adds nothing, whatever its arguments are.
        if (simple.pseudo == SimpleSelector::Where) break;
        if (simple.pseudo == SimpleSelector::Not || simple.pseudo == SimpleSelector::Is ||
            (simple.pseudo != SimpleSelector::Any && !simple.negations.empty())) {
          // :not() and :is() count as their most specific argument,
          // :nth-child(An+B of S) as a pseudo-class and S's most specific;
          // :-webkit-any() as one pseudo-class.
          if (simple.pseudo != SimpleSelector::Not && simple.pseudo != SimpleSelector::Is) ++b;
          // The packed values compare directly, so the largest is the most specific argument. For
          // ":not(#a, .b)" that is 65536, which unpacks to one id. For ":nth-child(2n of .x)" the
          // pseudo-class and .x give two at class level. An empty list leaves best at 0 and adds
          // nothing.
          unsigned best = 0;
          for (const ComplexSelector& inner : simple.negations)
            best = std::max(best, inner.specificity);
          a += best >> 16;
          b += (best >> 8) & 255;
          c += best & 255;
          break;
        }
        ++b;
        break;
      // Classes and every form of attribute selector.
      default:
        ++b;
    }
  }

  // A namespace prefix: "ns|", "*|" or "|"; answers whether one was read.
  bool namespacePrefix(std::optional<String>& ns, bool& valid) {
    // Two answers are kept apart: the return value says a prefix was consumed, while valid turns
    // false when that prefix is not declared in the map. Callers must check both.
    valid = true;
    // The third token is tested so that "[lang|=en]" is not taken for the prefix "lang|" followed
    // by "=en"; there the bar belongs to the operator.
    if ((peek().is(T::Ident) || peek().isDelim('*')) && peek(1).isDelim('|') &&
        !peek(2).is(T::Whitespace) && !peek(2).isDelim('=')) {
      if (peek().isDelim('*')) {
        // An unset ns stands for any namespace, while the lone bar below sets an empty string for
        // no namespace. The two must not be merged.
        ns = std::nullopt;
      } else {
        auto found = namespaces_.find(peek().text);
        if (found == namespaces_.end())
          valid = false;
        else
          ns = found->second;
      }
      p_ += 2;
      return true;
    }
    if (peek().isDelim('|') && !peek(1).isDelim('=')) {
      ns = String();
      ++p_;
      return true;
    }
    return false;
  }

  // Reads an optional type or universal selector first and then any run of ids, classes,
  // attributes and pseudos. pseudoElement is shared with complexSelector(), which needs to know
  // that one was read.
  std::optional<CompoundSelector> compoundSelector(PseudoId& pseudoElement) {
    CompoundSelector compound;
    // Type or universal selector.
    std::optional<String> ns;
    bool valid = true;
    const CSSToken* start = p_;
    const bool prefixed = namespacePrefix(ns, valid);
    if (!valid) return std::nullopt;
    if (!prefixed) {
      // The default namespace is looked up under the empty prefix, and only when no prefix was
      // written, so "*|a" still matches in any namespace. Attribute selectors never consult it.
      auto def = namespaces_.find(String());
      if (def != namespaces_.end()) ns = def->second;
    }
    if (peek().is(T::Ident)) {
      SimpleSelector tag;
      tag.match = SimpleSelector::Tag;
      tag.value = peek().text;
      tag.ns = ns;
      compound.simples.push_back(tag);
      ++p_;
    } else if (peek().isDelim('*')) {
      SimpleSelector any;
      any.ns = ns;
      compound.simples.push_back(any);
      ++p_;
    } else if (prefixed) {
      // A prefix must be followed by a name or a star, so "ns|.b" is rejected.
      return std::nullopt;
    } else if (ns) {
      // The default namespace holds for the compound's element.
      SimpleSelector any;
      any.ns = ns;
      compound.simples.push_back(any);
    }
    (void)start;
    bool any = !compound.simples.empty();
    for (;;) {
      if (atEnd()) break;
      const CSSToken& t = peek();
      SimpleSelector simple;
      // Only a hash whose text forms an identifier is an id. Another one, such as "#123", falls
      // through to the last branch and ends the compound.
      if (t.is(T::Hash) && t.idHash) {
        simple.match = SimpleSelector::Id;
        simple.value = t.text;
        ++p_;
      } else if (t.isDelim('.') && peek(1).is(T::Ident)) {
        simple.match = SimpleSelector::Class;
        simple.value = peek(1).text;
        p_ += 2;
      } else if (t.is(T::LeftBracket)) {
        ++p_;
        if (!attributeSelector(simple)) return std::nullopt;
      } else if (t.is(T::Colon)) {
        ++p_;
        if (!pseudo(simple, pseudoElement)) return std::nullopt;
      } else {
        break;
      }
      // Once a pseudo-element has been read, an id, class, attribute or pseudo-class can no longer
      // follow in the same compound: "::before:hover" is rejected.
      if (pseudoElement != PseudoId::None && simple.match != SimpleSelector::PseudoElement)
        return std::nullopt;
      compound.simples.push_back(std::move(simple));
      any = true;
    }
    if (!any) return std::nullopt;
    return compound;
  }

  // Called with the cursor just past the opening bracket; on success it has consumed the closing
  // one too.
  bool attributeSelector(SimpleSelector& simple) {
    skipSpace();
    std::optional<String> ns;
    bool valid = true;
    if (!namespacePrefix(ns, valid))
      ns = std::nullopt;
    else if (!ns)
      ns = String(u"*");
    if (!valid || !peek().is(T::Ident)) return false;
    // Without a prefix an attribute selector matches attributes in no
    // namespace; "*|" any; "p|" only that namespace.
    simple.ns = ns.value_or(String());
    // namespacePrefix() leaves ns unset both for "*|" and for no prefix at all. The star was put
    // in above as a marker to tell them apart, and here it becomes the unset value that means any
    // namespace.
    if (simple.ns == u"*") simple.ns = std::nullopt;
    // The attribute's name is lowercased, but its value further down is kept as written.
    simple.attribute = asciiLower(peek().text);
    ++p_;
    skipSpace();
    if (peek().is(T::RightBracket)) {
      ++p_;
      simple.match = SimpleSelector::AttributeExists;
      return true;
    }
    SimpleSelector::Match match;
    if (peek().isDelim('=')) {
      match = SimpleSelector::AttributeExact;
      ++p_;
    } else {
      const CSSToken& op = peek();
      // Every operator but the plain equals sign arrives as two delimiter tokens, so the second is
      // checked once here before the first picks the kind of match.
      if (!peek(1).isDelim('=')) return false;
      if (op.isDelim('~'))
        match = SimpleSelector::AttributeList;
      else if (op.isDelim('|'))
        match = SimpleSelector::AttributeHyphen;
      else if (op.isDelim('^'))
        match = SimpleSelector::AttributeBegin;
      else if (op.isDelim('$'))
        match = SimpleSelector::AttributeEnd;
      else if (op.isDelim('*'))
        match = SimpleSelector::AttributeContain;
      else
        return false;
      p_ += 2;
    }
    skipSpace();
    // An unquoted value has to be an identifier, so "[a=5]" fails while "[a='5']" parses.
    if (!peek().is(T::Ident) && !peek().is(T::String)) return false;
    simple.match = match;
    simple.value = peek().text;
    ++p_;
    skipSpace();
    // The flag may follow a string without white space. An "s" is accepted but leaves
    // caseInsensitive false.
    if (peek().is(T::Ident) && (peek().isIdent(u"i") || peek().isIdent(u"s"))) {
      simple.caseInsensitive = peek().isIdent(u"i");
      ++p_;
      skipSpace();
    }
    if (!peek().is(T::RightBracket)) return false;
    ++p_;
    return true;
  }

  // An integer token's value, held within what An+B keeps (a larger one
  // is cut there anyway; as it stands it may not fit a long long).
  static long long clampedInteger(double number) {
    // The bounds lie above the limit of 1000000000 that nth() applies later, so clamping here
    // never changes the final result.
    return static_cast<long long>(std::clamp(number, -1e10, 1e10));
  }

  // an+b, as the :nth- pseudo-classes take it.
  bool nth(const CSSToken* begin, const CSSToken* end, int& a, int& b) {
    // The tokenizer splits An+B differently depending on its spelling: "2n-1" is one dimension
    // with the unit "n-1", while "2n+1" is a dimension and a number. Joining the tokens back into
    // text lets one parser handle both. The caller must pass a trimmed range, since a leading
    // space would count as a space inside An.
    String text;
    for (const CSSToken* t = begin; t != end; ++t) {
      switch (t->type) {
        case T::Whitespace:
          text += u' ';
          break;
        case T::Ident:
          text += asciiLower(t->text);
          break;
        case T::Number: {
          if (!t->isInteger) return false;
          // "2n+1" reads as "2n" and "+1": the sign of the number counts.
          String trimmed;
          for (UChar c : text)
            if (c != ' ') trimmed.push_back(c);
          // A positive number prints without its sign, so the plus is put back when the number
          // comes right after An. In "2n + 1" the sign is a delimiter already in the text, the
          // last character is then a plus, and none is added.
          if (t->number >= 0 && !trimmed.empty() && trimmed.back() == 'n') text += u'+';
          const std::string digits = std::to_string(clampedInteger(t->number));
          text += String(digits.begin(), digits.end());
          break;
        }
        case T::Dimension: {
          if (!t->isInteger) return false;
          const std::string digits = std::to_string(clampedInteger(t->number));
          text += String(digits.begin(), digits.end()) + asciiLower(t->text);
          break;
        }
        case T::Delim:
          text += t->text;
          break;
        default:
          return false;
      }
    }
    // Trim and remove inner spaces around signs.
    String compact;
    for (UChar c : text)
      if (c != ' ') compact.push_back(c);
    // The comma operator sets both results and then returns true.
    if (compact == u"odd") return a = 2, b = 1, true;
    if (compact == u"even") return a = 2, b = 0, true;
    // White space may stand round the sign before B, never inside An ("2 n",
    // "- n" and "+ 2n" are no An+B).
    const size_t firstN = text.find(u'n');
    if (firstN != String::npos && text.substr(0, firstN).find(u' ') != String::npos) return false;
    const size_t n = compact.find(u'n');
    // Reads an optional sign and at least one digit, and refuses any other character. The value is
    // capped after each digit, so neither the next multiplication nor the conversion to int can
    // overflow.
    auto integer = [](std::u16string_view digits, int& out) {
      if (digits.empty()) return false;
      long long v = 0;
      size_t i = 0;
      bool negative = false;
      if (digits[0] == '+' || digits[0] == '-') negative = digits[i++] == '-';
      if (i == digits.size()) return false;
      for (; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return false;
        v = std::min(v * 10 + (digits[i] - '0'), 1000000000LL);
      }
      out = static_cast<int>(negative ? -v : v);
      return true;
    };
    // Without an n the argument is a plain position: "3" gives a = 0 and b = 3.
    if (n == String::npos) {
      a = 0;
      return integer(compact, b);
    }
    // Splits at the first n. "-n+3" has the head "-" and the tail "+3", giving a = -1 and b = 3;
    // "2n-1" gives 2 and -1.
    const std::u16string_view head = std::u16string_view(compact).substr(0, n);
    if (head.empty() || head == u"+")
      a = 1;
    else if (head == u"-")
      a = -1;
    else if (!integer(head, a))
      return false;
    const std::u16string_view tail = std::u16string_view(compact).substr(n + 1);
    if (tail.empty()) return b = 0, true;
    // The sign is required here because integer() would accept bare digits, and "n5", a single
    // identifier token, would otherwise pass as n+5.
    if (tail[0] != '+' && tail[0] != '-') return false;
    return integer(tail, b);
  }

  // ::-webkit-scrollbar, or a track or thumb with the bar it belongs to:
  // ::-webkit-scrollbar-track:vertical is one part (a part without its bar
  // is not kept).
  bool scrollbarPart(const String& name, SimpleSelector& simple, PseudoId& pseudoElement) {
    // The cursor stands just past the name. A track or thumb also has to consume the colon and the
    // bar's name, which the compound's loop would otherwise read as a separate pseudo-class.
    PseudoId id = PseudoId::None;
    if (name == u"-webkit-scrollbar") {
      id = PseudoId::Scrollbar;
    } else if (name == u"-webkit-scrollbar-track" || name == u"-webkit-scrollbar-thumb") {
      if (!peek().is(T::Colon) || !peek(1).is(T::Ident)) return false;
      const String bar = asciiLower(peek(1).text);
      const bool track = name == u"-webkit-scrollbar-track";
      if (bar == u"vertical")
        id = track ? PseudoId::ScrollbarTrackVertical : PseudoId::ScrollbarThumbVertical;
      else if (bar == u"horizontal")
        id = track ? PseudoId::ScrollbarTrackHorizontal : PseudoId::ScrollbarThumbHorizontal;
      else
        return false;
      p_ += 2;
      // The bar becomes part of the value, so simpleText() writes the whole part back without a
      // special case.
      simple.value = name + u":" + bar;
    } else {
      return false;
    }
    simple.match = SimpleSelector::PseudoElement;
    simple.pseudoElement = id;
    if (simple.value.empty()) simple.value = name;
    pseudoElement = id;
    return true;
  }

  // Called just past the first colon; a second one marks the pseudo-element syntax. An unknown
  // name returns false, which voids the selector around it.
  bool pseudo(SimpleSelector& simple, PseudoId& pseudoElement) {
    bool element = false;
    if (peek().is(T::Colon)) {
      element = true;
      ++p_;
    }
    const CSSToken& t = peek();
    if (t.is(T::Ident)) {
      const String name = asciiLower(t.text);
      ++p_;
      static const struct {
        std::u16string_view name;
        PseudoId id;
      } elements[] = {{u"before", PseudoId::Before},
                      {u"after", PseudoId::After},
                      {u"first-line", PseudoId::FirstLine},
                      {u"first-letter", PseudoId::FirstLetter},
                      {u"marker", PseudoId::Marker}};
      // These names are accepted with one colon as well as two, so the element flag is not
      // consulted. Both spellings are serialized with two.
      for (const auto& e : elements)
        if (name == e.name) {
          simple.match = SimpleSelector::PseudoElement;
          simple.pseudoElement = e.id;
          simple.value = name;
          pseudoElement = e.id;
          return true;
        }
      // After two colons only the scrollbar parts remain, so "::hover" fails here instead of
      // matching the pseudo-class table.
      if (element) return scrollbarPart(name, simple, pseudoElement);
      static const struct {
        std::u16string_view name;
        SimpleSelector::Pseudo pseudo;
      } classes[] = {{u"first-child", SimpleSelector::FirstChild},
                     {u"last-child", SimpleSelector::LastChild},
                     {u"only-child", SimpleSelector::OnlyChild},
                     {u"first-of-type", SimpleSelector::FirstOfType},
                     {u"last-of-type", SimpleSelector::LastOfType},
                     {u"only-of-type", SimpleSelector::OnlyOfType},
                     {u"root", SimpleSelector::Root},
                     {u"empty", SimpleSelector::Empty},
                     {u"link", SimpleSelector::Link},
                     {u"any-link", SimpleSelector::AnyLink},
                     {u"-webkit-any-link", SimpleSelector::AnyLink},
                     {u"visited", SimpleSelector::Visited},
                     {u"hover", SimpleSelector::Hover},
                     {u"active", SimpleSelector::Active},
                     {u"focus", SimpleSelector::Focus},
                     {u"checked", SimpleSelector::Checked},
                     {u"disabled", SimpleSelector::Disabled},
                     {u"enabled", SimpleSelector::Enabled},
                     {u"target", SimpleSelector::Target}};
      for (const auto& c : classes)
        if (name == c.name) {
          simple.match = SimpleSelector::PseudoClass;
          simple.pseudo = c.pseudo;
          simple.value = name;
          return true;
        }
      return false;
    }
    if (!t.is(T::Function) || element) return false;
    const String name = asciiLower(t.text);
    ++p_;
    // The argument tokens, to the matching parenthesis.
    const CSSToken* argsBegin = p_;
    // Starts at 1 because a function token includes its opening parenthesis.
    int depth = 1;
    while (!atEnd()) {
      const T type = p_->type;
      if (type == T::Function || type == T::LeftParen) ++depth;
      if (type == T::RightParen && --depth == 0) break;
      ++p_;
    }
    // An argument list that is never closed is an error, not closed implicitly at the end.
    if (atEnd()) return false;
    // The outer cursor moves past the closing parenthesis at once. The nested parsers have cursors
    // of their own, so the outer parse resumes at the right place wherever they stop.
    const CSSToken* argsEnd = p_++;
    while (argsBegin != argsEnd && argsBegin->is(T::Whitespace)) ++argsBegin;
    while (argsEnd != argsBegin && argsEnd[-1].is(T::Whitespace)) --argsEnd;
    simple.match = SimpleSelector::PseudoClass;
    simple.value = name;
    static const struct {
      std::u16string_view name;
      SimpleSelector::Pseudo pseudo;
    } nths[] = {{u"nth-child", SimpleSelector::NthChild},
                {u"nth-last-child", SimpleSelector::NthLastChild},
                {u"nth-of-type", SimpleSelector::NthOfType},
                {u"nth-last-of-type", SimpleSelector::NthLastOfType}};
    for (const auto& n : nths)
      if (name == n.name) {
        simple.pseudo = n.pseudo;
        // :nth-child() and :nth-last-child() may count only the siblings
        // matching a selector list: "An+B of S".
        const CSSToken* nthEnd = argsEnd;
        // The two of-type forms are not searched for "of". There the word stays in the An+B text
        // and makes nth() fail.
        if (n.pseudo == SimpleSelector::NthChild || n.pseudo == SimpleSelector::NthLastChild)
          for (const CSSToken* t = argsBegin; t != argsEnd; ++t)
            if (t->is(T::Ident) && equalIgnoringASCIICase(t->text, u"of")) {
              nthEnd = t;
              break;
            }
        if (nthEnd != argsEnd) {
          SelectorParser inner(nthEnd + 1, argsEnd, namespaces_);
          std::optional<SelectorList> list = inner.list();
          if (!list) return false;
          for (const ComplexSelector& complex : *list)
            if (complex.pseudoElement != PseudoId::None) return false;
          // For the nth forms negations holds the list S. count() and simpleText() both take a
          // non-empty list here to mean that "of S" was written.
          simple.negations = std::move(*list);
          while (nthEnd != argsBegin && nthEnd[-1].is(T::Whitespace)) --nthEnd;
        }
        // An empty An+B part, as in ":nth-child(of a)", is refused before nth() runs.
        return argsBegin != nthEnd && nth(argsBegin, nthEnd, simple.nthA, simple.nthB);
      }
    if (name == u"not" || name == u"is" || name == u"where" || name == u"-webkit-any") {
      simple.pseudo = name == u"not"     ? SimpleSelector::Not
                      : name == u"is"    ? SimpleSelector::Is
                      : name == u"where" ? SimpleSelector::Where
                                         : SimpleSelector::Any;
      SelectorParser inner(argsBegin, argsEnd, namespaces_);
      // :is() and :where() drop bad arguments and always succeed; :not() and :-webkit-any() fail
      // as a whole on one bad argument.
      if (simple.pseudo == SimpleSelector::Is || simple.pseudo == SimpleSelector::Where) {
        simple.negations = inner.forgivingList();
        return true;
      }
      std::optional<SelectorList> list = inner.list();
      if (!list) return false;
      // Pseudo-elements are refused in both forms, and :-webkit-any() also refuses combinators: "a
      // b" has two compounds and so fails.
      for (const ComplexSelector& complex : *list)
        if (complex.pseudoElement != PseudoId::None ||
            (simple.pseudo == SimpleSelector::Any && complex.compounds.size() != 1))
          return false;
      simple.negations = std::move(*list);
      return true;
    }
    if (name == u"lang") {
      simple.pseudo = SimpleSelector::Lang;
      if (argsEnd - argsBegin != 1 || !argsBegin->is(T::Ident)) return false;
      // Replaces the name stored above with the language, which is why simpleText() spells out
      // ":lang(" itself.
      simple.value = argsBegin->text;
      return true;
    }
    return false;
  }

  const CSSToken* p_;
  const CSSToken* end_;
  // Held by reference and passed on to nested parsers, so the map has to outlive the parse.
  const NamespaceMap& namespaces_;
};

// Declared ahead because the two functions call each other: the arguments of :not() and its like
// are complex selectors again.
String simpleText(const SimpleSelector& s);

String complexText(const ComplexSelector& complex) {
  String out;
  // Runs from the last index, the leftmost compound, down to 0. The combinator written after
  // compound i is the relation stored in compound i - 1, its right-hand neighbour. For "a > b"
  // that is a, then the Child of b, then b.
  for (size_t i = complex.compounds.size(); i-- > 0;) {
    const CompoundSelector& compound = complex.compounds[i];
    String part;
    for (const SimpleSelector& simple : compound.simples)
      if (!(simple.match == SimpleSelector::Universal && compound.simples.size() > 1))
        part += simpleText(simple);
    // A universal selector bound to a namespace yields no text of its own, so a compound with
    // nothing else still gets its star.
    if (part.empty()) part = u"*";
    out += part;
    if (i > 0) {
      switch (complex.compounds[i - 1].relation) {
        case CompoundSelector::Child:
          out += u" > ";
          break;
        case CompoundSelector::Adjacent:
          out += u" + ";
          break;
        case CompoundSelector::Sibling:
          out += u" ~ ";
          break;
        default:
          out += u" ";
          break;
      }
    }
  }
  return out;
}

String simpleText(const SimpleSelector& s) {
  switch (s.match) {
    case SimpleSelector::Universal:
      return s.ns ? String() : String(u"*");
    case SimpleSelector::Tag:
      return serializeIdentifier(s.value);
    case SimpleSelector::Id:
      return u"#" + serializeIdentifier(s.value);
    case SimpleSelector::Class:
      return u"." + serializeIdentifier(s.value);
    case SimpleSelector::PseudoElement:
      return u"::" + s.value;
    case SimpleSelector::PseudoClass: {
      if (s.pseudo == SimpleSelector::Not || s.pseudo == SimpleSelector::Is ||
          s.pseudo == SimpleSelector::Where || s.pseudo == SimpleSelector::Any) {
        String inner;
        for (const ComplexSelector& c : s.negations) {
          if (!inner.empty()) inner += u", ";
          inner += complexText(c);
        }
        return u":" + s.value + u"(" + inner + u")";
      }
      // This range test needs the four nth values to stay next to each other in the enum, with
      // NthChild first and NthLastOfType last.
      if (s.pseudo >= SimpleSelector::NthChild && s.pseudo <= SimpleSelector::NthLastOfType) {
        String arg;
        auto num = [](int v) {
          const std::string d = std::to_string(v);
          return String(d.begin(), d.end());
        };
        if (s.nthA == 0)
          arg = num(s.nthB);
        else {
          // A coefficient of 1 or -1 is written without its digit. A negative B brings its own
          // minus sign, while a positive one needs the plus added. "odd" therefore comes back as
          // "2n+1" and "even" as "2n".
          arg = s.nthA == 1 ? u"n" : s.nthA == -1 ? u"-n" : num(s.nthA) + u"n";
          if (s.nthB > 0)
            arg += u"+" + num(s.nthB);
          else if (s.nthB < 0)
            arg += num(s.nthB);
        }
        for (size_t i = 0; i < s.negations.size(); ++i)
          arg += (i ? u", " : u" of ") + complexText(s.negations[i]);
        return u":" + s.value + u"(" + arg + u")";
      }
      if (s.pseudo == SimpleSelector::Lang) return u":lang(" + serializeIdentifier(s.value) + u")";
      return u":" + s.value;
    }
    default: {
      String out = u"[" + serializeIdentifier(s.attribute);
      if (s.match != SimpleSelector::AttributeExists) {
        static const std::u16string_view ops[] = {u"=", u"~=", u"|=", u"^=", u"$=", u"*="};
        // The table is indexed by distance from AttributeExact, so its order must match the
        // enum's: exact, list, hyphen, begin, end, contain.
        out += ops[s.match - SimpleSelector::AttributeExact];
        out += serializeString(s.value);
        if (s.caseInsensitive) out += u" i";
      }
      return out + u"]";
    }
  }
}

}  // namespace

std::optional<SelectorList> parseSelectorList(const CSSToken* begin, const CSSToken* end,
                                              const NamespaceMap& namespaces) {
  while (begin != end && begin->is(T::Whitespace)) ++begin;
  while (end != begin && end[-1].is(T::Whitespace)) --end;
  // Needed because a default namespace would otherwise turn an empty range into a compound made of
  // that namespace alone, and the parse would succeed.
  if (begin == end) return std::nullopt;
  return SelectorParser(begin, end, namespaces).list();
}

std::optional<SelectorList> parseSelectorText(std::u16string_view text,
                                              const NamespaceMap& namespaces) {
  std::vector<CSSToken> tokens = tokenizeCSS(text);
  // Leaves the tokenizer's last token out of the range. This relies on tokenizeCSS() closing its
  // output with an end token, even for empty text.
  return parseSelectorList(tokens.data(), tokens.data() + tokens.size() - 1, namespaces);
}

// Joins the selectors with a comma and a space, whatever spacing the source had; an empty list
// gives an empty string.
String selectorListText(const SelectorList& list) {
  String out;
  for (const ComplexSelector& complex : list) {
    if (!out.empty()) out += u", ";
    out += complexText(complex);
  }
  return out;
}

}  // namespace WebCore
