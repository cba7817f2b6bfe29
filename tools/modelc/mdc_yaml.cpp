// YAML front end of the model compiler: walks the source document and fills an
// MbdModel record by record. Every fault names the line and column of the node
// it was found at. Inline options, rules and sizes get ids of their own: options
// and rules the table position they will have (the constraint walk and the
// option match take ids as positions), sizes the next free size id.
#include "mdc.h"
#include "mbd_font.h"

#include <windows.h>

#include "plt/text.h"

#include <yaml.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace {

// A source fault, thrown from deep inside the walk and caught at the top.
struct SourceFault {
    // Both count from 1; 0 means that the fault had no node to point at.
    int line;
    int column;
    std::string message;
};

struct NameNumber {
    const char *name;
    WORD number;
};

// Record types by the names a source gives them.
const NameNumber kRecordTypes[] = {
    {"device-feature", 3}, {"document-feature", 4}, {"source", 5},        {"source2", 6},
    {"rule7", 7},          {"rule8", 8},            {"illustration", 9},  {"paper", 10},
    {"font", 11},          {"image", 12},           {"device-option", 13}, {"document-option", 14},
    {"header-line", 15},   {"gated-data", 16},      {"size", 17},         {"icon", 18},
    {"value-name", 19},    {"value-array", 20},     {"preset", 21},       {"query-rule", 22},
    {"source-rule", 23},
};

// Typed value kinds by name (ItemValueType, and 128 for a value array).
const NameNumber kValueTypes[] = {
    {"flag", 1}, {"short", 2}, {"word", 3},  {"long", 4},   {"dword", 5},
    {"string", 6}, {"float", 7}, {"byte", 8}, {"int", 10},  {"array", 128},
};

// Combinators of chained conditions.
const NameNumber kCombinators[] = {{"and", 0}, {"or", 2}, {"end", 3}};


// One object compiles one document: the counters, id sets and pending references start empty and
// are not reset. Run reads the headers, then hands each record to Record, and every record enters
// the model through Add. The node pointers kept for later checks belong to the yaml document,
// which must outlive the object. Any fault leaves by way of Fail, so the methods need no error
// returns.
class Compiler {
public:
    Compiler(yaml_document_t *doc, MbdModel &model, std::vector<std::string> &warnings)
        : doc_(doc), model_(model), warnings_(warnings)
    {
    }

    void Run(yaml_node_t *root, const std::string &outputName);
    // Filled by Resources in source order; the caller copies it after Run has succeeded.
    std::vector<MdcResourceModule> resources;

private:
    // ---- nodes ----
    [[noreturn]] void Fail(yaml_node_t *n, const std::string &message)
    {
        // libyaml counts lines and columns from 0, so 1 is added to each.
        throw SourceFault{n ? (int)n->start_mark.line + 1 : 0, n ? (int)n->start_mark.column + 1 : 0, message};
    }
    yaml_node_t *Node(int index) { return yaml_document_get_node(doc_, index); }
    // The text of a scalar; a list or mapping has none.
    static std::string Text(yaml_node_t *n)
    {
        if (!n || n->type != YAML_SCALAR_NODE)
            return std::string();
        // Taken by length, so a NUL inside a quoted text survives to be refused in Ansi instead of
        // cutting the text short.
        return std::string((const char *)n->data.scalar.value, n->data.scalar.length);
    }
    static bool IsNull(yaml_node_t *n)
    {
        // Only a plain scalar can mean null. Quoted texts such as "null", "~" or "" are ordinary
        // texts, which is how a source writes an empty but present string.
        if (!n || n->type != YAML_SCALAR_NODE || n->data.scalar.style != YAML_PLAIN_SCALAR_STYLE)
            return false;
        std::string t = Text(n);
        return t.empty() || t == "~" || t == "null" || t == "Null" || t == "NULL";
    }
    std::vector<yaml_node_t *> Items(yaml_node_t *n, const char *what)
    {
        if (!n || n->type != YAML_SEQUENCE_NODE)
            Fail(n, std::string("expected a list for ") + what);
        std::vector<yaml_node_t *> out;
        // The top pointer stands one past the last item, so an empty list gives an empty result.
        for (yaml_node_item_t *i = n->data.sequence.items.start; i < n->data.sequence.items.top; ++i)
            out.push_back(Node(*i));
        return out;
    }
    std::string Scalar(yaml_node_t *n, const char *what)
    {
        if (!n || n->type != YAML_SCALAR_NODE)
            Fail(n, std::string("expected a single value for ") + what);
        return Text(n);
    }
    long long Number(yaml_node_t *n, long long lo, long long hi, const char *what)
    {
        std::string t = Scalar(n, what);
        errno = 0;
        char *end = nullptr;
        // Base 0 takes the C spellings: 0x1F is 31 and a leading zero means octal, so 010 is 8. A
        // rest after the digits leaves *end non-zero and an overflow sets errno; both are refused,
        // which is why errno is cleared first.
        long long v = std::strtoll(t.c_str(), &end, 0);
        if (t.empty() || *end || errno)
            Fail(n, std::string("expected a number for ") + what + ", not '" + t + "'");
        if (v < lo || v > hi)
            Fail(n, std::string(what) + " " + t + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
        return v;
    }
    // The range check comes before the cast, so a number too large is refused and not cut to its
    // low bits. Byte works the same way.
    WORD Word(yaml_node_t *n, const char *what) { return (WORD)Number(n, 0, 0xFFFF, what); }
    BYTE Byte(yaml_node_t *n, const char *what) { return (BYTE)Number(n, 0, 0xFF, what); }
    bool Bool(yaml_node_t *n, const char *what)
    {
        std::string t = Scalar(n, what);
        if (t == "true" || t == "yes" || t == "on" || t == "1")
            return true;
        if (t == "false" || t == "no" || t == "off" || t == "0")
            return false;
        Fail(n, std::string("expected true or false for ") + what + ", not '" + t + "'");
    }
    // Names are tried first, and a text that starts with a digit is then taken as a number up to
    // hi. A number with a sign is thus an unknown name. The fault lists all names of the table so
    // the writer can pick one.
    WORD NamedNumber(yaml_node_t *n, const NameNumber *table, size_t count, long long hi, const char *what)
    {
        std::string t = Scalar(n, what);
        for (size_t i = 0; i < count; ++i)
            if (t == table[i].name)
                return table[i].number;
        if (!t.empty() && (std::isdigit((unsigned char)t[0])))
            return (WORD)Number(n, 0, hi, what);
        std::string names;
        for (size_t i = 0; i < count; ++i)
            names += std::string(i ? ", " : "") + table[i].name;
        Fail(n, "unknown " + std::string(what) + " '" + t + "' (one of " + names + ", or a number)");
    }
    // Hex bytes: pairs of hex digits, spaces allowed between them.
    MbdBytes Hex(yaml_node_t *n, const char *what)
    {
        std::string t = Scalar(n, what);
        MbdBytes out;
        // Digits are paired by count, not by where the blanks fall: "4F 01" and "4 F01" both give
        // 4F 01. An odd count at the end means that half a byte is left over.
        int nibbles = 0;
        BYTE b = 0;
        for (char ch : t) {
            if (ch == ' ' || ch == '\t' || ch == '\n')
                continue;
            int v = std::isdigit((unsigned char)ch) ? ch - '0'
                    : (ch >= 'a' && ch <= 'f')      ? ch - 'a' + 10
                    : (ch >= 'A' && ch <= 'F')      ? ch - 'A' + 10
                                                    : -1;
            if (v < 0)
                Fail(n, std::string("expected hex bytes for ") + what + ", found '" + ch + "'");
            // The first digit of a pair ends up in the high half: 4 then F gives 0x04, then 0x4F,
            // which is pushed, and b starts again from 0.
            b = (BYTE)(b << 4 | v);
            if (++nibbles % 2 == 0) {
                out.push_back(b);
                b = 0;
            }
        }
        if (nibbles % 2)
            Fail(n, std::string("odd number of hex digits for ") + what);
        return out;
    }
    std::array<WORD, 2> Pair(yaml_node_t *n, const char *what)
    {
        std::vector<yaml_node_t *> items = Items(n, what);
        if (items.size() != 2)
            Fail(n, std::string("expected two numbers [width, height] for ") + what);
        return {Word(items[0], what), Word(items[1], what)};
    }
    std::vector<WORD> Words(yaml_node_t *n, const char *what)
    {
        std::vector<WORD> out;
        for (yaml_node_t *i : Items(n, what))
            out.push_back(Word(i, what));
        return out;
    }

    // The keys of one mapping, taken one by one; Finish refuses the rest.
    struct Fields {
        Compiler &c;
        yaml_node_t *map;
        std::string what;
        // Holds each key that was asked for, whether the mapping had it or not. Finish refuses the
        // mapping's keys that are not in here.
        std::set<std::string> used;

        Fields(Compiler &compiler, yaml_node_t *n, const std::string &w) : c(compiler), map(n), what(w)
        {
            if (!n || n->type != YAML_MAPPING_NODE)
                c.Fail(n, "expected a mapping for " + w);
            // Get returns the first key that matches, so a second one of the same name would be
            // dropped silently. It is refused here instead.
            std::set<std::string> seen;
            for (yaml_node_pair_t *p = n->data.mapping.pairs.start; p < n->data.mapping.pairs.top; ++p) {
                yaml_node_t *k = c.Node(p->key);
                if (k->type != YAML_SCALAR_NODE)
                    c.Fail(k, "a key of " + w + " must be a plain name");
                if (!seen.insert(Text(k)).second)
                    c.Fail(k, "key '" + Text(k) + "' given twice in " + w);
            }
        }
        // Asking for a key is also what declares it known. A reader must ask for each key it
        // accepts before Finish runs, even on paths where it ignores the value; a key left unasked
        // is reported as unknown, which several readers use to refuse keys that do not fit
        // together.
        yaml_node_t *Get(const char *key)
        {
            used.insert(key);
            for (yaml_node_pair_t *p = map->data.mapping.pairs.start; p < map->data.mapping.pairs.top; ++p)
                if (Text(c.Node(p->key)) == key)
                    return c.Node(p->value);
            return nullptr;
        }
        // A required key; when it is missing, a key spelt nearly like it is
        // named as the fault, since that is the usual cause.
        yaml_node_t *Need(const char *key)
        {
            yaml_node_t *n = Get(key);
            if (n)
                return n;
            for (yaml_node_pair_t *p = map->data.mapping.pairs.start; p < map->data.mapping.pairs.top; ++p) {
                yaml_node_t *k = c.Node(p->key);
                if (Distance(Text(k), key) <= 2)
                    c.Fail(k, "unknown key '" + Text(k) + "' in " + what + " (is it '" + key + "'?)");
            }
            c.Fail(map, what + " needs '" + key + "'");
        }
        // Edit distance of two short names.
        static size_t Distance(const std::string &a, const std::string &b)
        {
            // One row of the usual edit distance table is kept and overwritten for each letter of
            // a. A swap of two letters counts as two edits, so "widht" is 2 away from "width" and
            // is still suggested by Need.
            std::vector<size_t> row(b.size() + 1);
            for (size_t j = 0; j <= b.size(); ++j)
                row[j] = j;
            for (size_t i = 1; i <= a.size(); ++i) {
                size_t diagonal = row[0];
                row[0] = i;
                for (size_t j = 1; j <= b.size(); ++j) {
                    // The old cell is saved before it is overwritten, because it is the diagonal
                    // neighbour of the next column.
                    size_t up = row[j];
                    row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
                    diagonal = up;
                }
            }
            return row[b.size()];
        }
        // The fallback serves only for a missing key. A key that is present with a bad value is a
        // fault, and the same holds for the other typed readers here.
        WORD Word(const char *key, WORD fallback)
        {
            yaml_node_t *n = Get(key);
            return n ? c.Word(n, key) : fallback;
        }
        BYTE Byte(const char *key, BYTE fallback)
        {
            yaml_node_t *n = Get(key);
            return n ? c.Byte(n, key) : fallback;
        }
        MbdString String(const char *key)
        {
            yaml_node_t *n = Get(key);
            return n ? c.String(n, key) : MbdString();
        }
        MbdBytes Hex(const char *key)
        {
            yaml_node_t *n = Get(key);
            return n ? c.Hex(n, key) : MbdBytes();
        }
        std::vector<WORD> Words(const char *key)
        {
            yaml_node_t *n = Get(key);
            return n ? c.Words(n, key) : std::vector<WORD>();
        }
        // Must come after the last Get on this mapping, or keys that are valid but not yet asked
        // for are refused.
        void Finish()
        {
            for (yaml_node_pair_t *p = map->data.mapping.pairs.start; p < map->data.mapping.pairs.top; ++p) {
                yaml_node_t *k = c.Node(p->key);
                if (!used.count(Text(k)))
                    c.Fail(k, "unknown key '" + Text(k) + "' in " + what);
            }
        }
    };

    // ---- strings and values ----

    // UTF-8 source text in the model's ANSI code page; a character the code page
    // lacks is refused rather than stored as '?'.
    std::string Ansi(yaml_node_t *n, const std::string &utf8)
    {
        if (utf8.find('\0') != std::string::npos)
            Fail(n, "a text may not hold a NUL character");
        // Pure ASCII text is returned as it stands, so the code page matters only once a byte of
        // 0x80 or more appears.
        bool ascii = true;
        for (unsigned char ch : utf8)
            ascii = ascii && ch < 0x80;
        if (ascii)
            return utf8;
        std::u16string wide = plt_FromUtf8(utf8);
        BOOL usedDefault = FALSE;
        // The first call only measures, and the second fills a buffer of exactly that size. A
        // result of 0, as for a code page the system does not know, ends in the same fault as a
        // character that had to be replaced.
        int need = WideCharToMultiByte(codePage_, 0, wide.c_str(), (int)wide.size(), nullptr, 0, nullptr,
                                       &usedDefault);
        std::string out(need > 0 ? need : 0, '\0');
        if (need > 0)
            WideCharToMultiByte(codePage_, 0, wide.c_str(), (int)wide.size(), out.data(), need, nullptr,
                                &usedDefault);
        if (need <= 0 || usedDefault)
            Fail(n, "text '" + utf8 + "' does not fit code page " + std::to_string(codePage_));
        return out;
    }

    // A counted string: text, ~ (absent), {ref: [module, id]} or {raw: hex}.
    MbdString String(yaml_node_t *n, const char *what)
    {
        // Tested before the scalar case, since a null is a scalar too and would otherwise become a
        // text such as "~".
        if (IsNull(n))
            return MbdString();
        if (n->type == YAML_SCALAR_NODE)
            return mbd_Text(Ansi(n, Text(n)));
        Fields f(*this, n, std::string("the string ") + what);
        MbdString s;
        if (yaml_node_t *ref = f.Get("ref")) {
            std::vector<yaml_node_t *> items = Items(ref, "ref");
            if (items.size() != 2)
                Fail(ref, "expected [module, string id] for ref");
            s = mbd_Ref(Word(items[0], "module"), Word(items[1], "string id"));
            // The prefix is asked for only beside ref. Given with raw, it is never marked as used
            // and Finish refuses it.
            if (yaml_node_t *prefix = f.Get("prefix"))
                s.prefix = Scalar(prefix, "prefix");
        } else if (yaml_node_t *raw = f.Get("raw")) {
            s = mbd_RawString(Hex(raw, "raw"));
        } else {
            Fail(n, std::string("expected a text, ~, {ref: [module, id]} or {raw: hex} for ") + what);
        }
        f.Finish();
        return s;
    }
    std::vector<MbdString> Strings(yaml_node_t *n, const char *what)
    {
        std::vector<MbdString> out;
        for (yaml_node_t *i : Items(n, what))
            out.push_back(String(i, what));
        return out;
    }

    // A typed value: {word: 9}, {string: A4}, {word: ~} (no value),
    // {type: 9, bytes: hex}; length sets the stored length.
    MbdValue Value(yaml_node_t *n, const char *what)
    {
        Fields f(*this, n, std::string("the value ") + what);
        MbdValue v;
        bool found = false;
        // The loop does not stop at the first type name it finds, so that a second one in the same
        // mapping is noticed. A type whose value is ~ counts as found: it keeps its type and has
        // no value.
        for (const NameNumber &t : kValueTypes) {
            yaml_node_t *x = f.Get(t.name);
            if (!x)
                continue;
            if (found)
                Fail(x, std::string("a value has one type; ") + what + " names two");
            found = true;
            if (IsNull(x)) {
                v = mbd_NoValue((BYTE)t.number);
                continue;
            }
            switch (t.number) {
            case 1: v = mbd_Flag(Bool(x, "flag")); break;
            case 2: v = mbd_Short((SHORT)Number(x, -32768, 32767, "short")); break;
            case 3: v = mbd_Word(Word(x, "word")); break;
            case 4: v = mbd_Long((LONG)Number(x, INT32_MIN, INT32_MAX, "long")); break;
            case 5: v = mbd_DWord((DWORD)Number(x, 0, 0xFFFFFFFFll, "dword")); break;
            case 6: v = mbd_StringValue(String(x, "string")); break;
            case 7: {
                // Parsed with strtof and not through Number, which takes whole numbers only. Text
                // left after the number is a fault.
                std::string t7 = Scalar(x, "float");
                char *end = nullptr;
                float fv = std::strtof(t7.c_str(), &end);
                if (t7.empty() || *end)
                    Fail(x, "expected a number for float, not '" + t7 + "'");
                v = mbd_Float(fv);
                break;
            }
            case 8: v = mbd_ByteValue(Byte(x, "byte")); break;
            case 10: v = mbd_Int((INT)Number(x, INT32_MIN, INT32_MAX, "int")); break;
            case 128: v = mbd_ArrayRef(Word(x, "array")); break;
            }
            // The array number is put together again from the value's two bytes, low byte first,
            // and kept with its node. It can be checked only after the last record, since the
            // array may stand later in the source.
            if (t.number == 128)
                arrayRefs_.push_back({v.bytes[0] | (v.bytes[1] << 8), x});
        }
        if (yaml_node_t *type = f.Get("type")) {
            if (found)
                Fail(type, "a raw value gives 'type' and 'bytes' and no type name");
            found = true;
            // The bytes key is read only here, so bytes given beside a type name such as word are
            // refused by Finish. A missing bytes key gives a raw value with no bytes.
            v = mbd_RawValue(Byte(type, "type"), f.Hex("bytes"));
        }
        if (!found)
            Fail(n, std::string("a value names its type (flag, short, word, long, dword, string, float, byte, "
                                "int, array) or gives type and bytes for ") + what);
        if (yaml_node_t *length = f.Get("length")) {
            v.lengthSet = true;
            v.storedLength = Word(length, "length");
        }
        f.Finish();
        return v;
    }
    std::vector<MbdValue> Values(yaml_node_t *n, const char *what)
    {
        std::vector<MbdValue> out;
        for (yaml_node_t *i : Items(n, what))
            out.push_back(Value(i, what));
        return out;
    }

    // {itemId, operator, value, tag, combinator (chained lists only)}.
    MbdCondition Condition(yaml_node_t *n, bool chained, const char *what)
    {
        Fields f(*this, n, std::string("a condition of ") + what);
        MbdCondition c;
        c.tag = f.Word("tag", 0);
        c.itemId = Word(f.Need("itemId"), "itemId");
        // A condition without an operator gets operator 1, and one without a value gets a value of
        // type 0 with no content.
        c.op = f.Byte("operator", 1);
        if (yaml_node_t *v = f.Get("value"))
            c.value = Value(v, "value");
        else
            c.value = mbd_NoValue(0);
        // The key is asked for only in chained lists, so a combinator in a rule's subject or
        // actions is refused as unknown and not ignored.
        if (chained) {
            if (yaml_node_t *k = f.Get("combinator"))
                c.combinator = (BYTE)NamedNumber(k, kCombinators, 3, 255, "combinator");
        }
        f.Finish();
        return c;
    }
    std::vector<MbdCondition> Conditions(Fields &f, const char *key, bool chained)
    {
        std::vector<MbdCondition> out;
        if (yaml_node_t *n = f.Get(key))
            for (yaml_node_t *i : Items(n, key))
                out.push_back(Condition(i, chained, key));
        return out;
    }

    // ---- references and ids ----

    struct Reference {
        WORD type;
        WORD id;
        yaml_node_t *node;
        std::string what;
    };
    void Refer(WORD type, WORD id, yaml_node_t *node, const std::string &what)
    {
        // Id 0 means that nothing is referred to, so callers may pass an absent key's 0 together
        // with a null node. Other ids wait for CheckReferences, which lets a source name a record
        // before it is defined.
        if (id)
            refs_.push_back({type, id, node, what});
    }
    // Table position the next record of the type will take in the main table.
    WORD NextPosition(WORD type) { return (WORD)(positions_[type] + 1); }
    // A size record for an inline pair of pairs: the same sizes share one record.
    WORD SizeFor(const std::array<WORD, 2> &first, const std::array<WORD, 2> &second)
    {
        // The key is all four numbers in order, so two size records are shared only when both
        // pairs agree.
        std::array<WORD, 4> key = {first[0], first[1], second[0], second[1]};
        auto it = sizes_.find(key);
        if (it != sizes_.end())
            return it->second;
        // Ids that the source gives to its own size records are stepped over; Run has collected
        // them before the first record is read. With explicit sizes 1 and 2, the first inline size
        // gets id 3.
        while (explicitSizes_.count(nextSize_))
            ++nextSize_;
        WORD id = nextSize_++;
        MbdSize s;
        s.first[0] = first[0];
        s.first[1] = first[1];
        s.second[0] = second[0];
        s.second[1] = second[1];
        // A null node keeps Add from warning, as there is no line in the source that gives this
        // id.
        Add(17, id, s, MBD_MAIN, nullptr);
        sizes_[key] = id;
        return id;
    }
    // A size reference: sizeRecordId, or an inline [[w, h], [w, h]] under rangeKey.
    WORD SizeRef(Fields &f, const char *idKey, const char *rangeKey)
    {
        // A caller may pass a null rangeKey when it has no inline form. The id and the inline form
        // exclude each other, and with neither of them the result is 0, no size.
        yaml_node_t *range = rangeKey ? f.Get(rangeKey) : nullptr;
        yaml_node_t *id = f.Get(idKey);
        if (range && id)
            Fail(range, std::string("give either ") + idKey + " or " + rangeKey);
        if (range) {
            std::vector<yaml_node_t *> items = Items(range, rangeKey);
            if (items.size() != 2)
                Fail(range, std::string("expected [[width, height], [width, height]] for ") + rangeKey);
            return SizeFor(Pair(items[0], rangeKey), Pair(items[1], rangeKey));
        }
        if (!id)
            return 0;
        WORD v = Word(id, idKey);
        Refer(17, v, id, idKey);
        return v;
    }

    // The one way into the model for records of every kind, inline ones included. It keeps
    // positions_ and ids_ in step with the model; a record added without it would shift every id
    // that NextPosition hands out later. A double id or a misplaced one only warns, and the record
    // is stored all the same.
    MbdRecordEntry &Add(WORD type, WORD id, const MbdBody &body, int where, yaml_node_t *node)
    {
        MbdRecordEntry &e = mbd_Add(model_, type, id, body, where);
        ++positions_[type];
        if (!ids_[type].insert(id).second && node)
            warnings_.push_back(Where(node) + "record type " + std::to_string(type) + " id " + std::to_string(id) +
                                " is given twice; the first one is found by id");
        // For these four types an id should equal the place in the table. An option with id 5 that
        // is the second of its type, for example, stands at position 2 and is warned about.
        if ((type == 7 || type == 8 || type == 13 || type == 14) && id != positions_[type] && node)
            warnings_.push_back(Where(node) + "record type " + std::to_string(type) + " id " + std::to_string(id) +
                                " stands at table position " + std::to_string(positions_[type]) +
                                "; lookups that take ids as positions will find another record");
        return e;
    }
    std::string Where(yaml_node_t *n)
    {
        return std::to_string(n->start_mark.line + 1) + ":" + std::to_string(n->start_mark.column + 1) + ": ";
    }

    // ---- records ----
    void Record(yaml_node_t *n);
    void Feature(Fields &f, WORD type, WORD id, int where, yaml_node_t *n);
    MbdOption Option(Fields &f, WORD featureType);
    std::vector<WORD> RuleList(Fields &f, const char *key, WORD type, int where);
    MbdRule Rule(Fields &f);
    MbdPaper Paper(Fields &f);
    MbdBytes FontMetrics(yaml_node_t *n);
    MbdSource Source(Fields &f);
    MbdBytes Bitmap(yaml_node_t *n, bool icon);
    void Header(yaml_node_t *n, MbdFile &file, bool main, const std::string &outputName);
    void HeaderFields(yaml_node_t *n, MbdFile &file);
    void CheckReferences();
    void Resources(yaml_node_t *n);
    void TemplateSize(MbdFile &file);

    yaml_document_t *doc_;
    MbdModel &model_;
    std::vector<std::string> &warnings_;
    // Used by Ansi for each text with non-ASCII characters. Run replaces it before the first
    // header is read, so one document never mixes two code pages.
    UINT codePage_ = 1252;
    // How many records of each type have been added so far. A type not met yet reads as 0, which
    // makes its first position 1.
    std::map<WORD, WORD> positions_;
    std::map<WORD, std::set<WORD>> ids_;
    // Size ids the source claims for itself, which SizeFor must not give out.
    std::set<WORD> explicitSizes_;
    WORD nextSize_ = 1;
    // Holds inline sizes only. An inline size equal to a record the source numbers itself still
    // gets a record of its own.
    std::map<std::array<WORD, 4>, WORD> sizes_;
    std::vector<Reference> refs_;
    std::vector<std::pair<int, yaml_node_t *>> arrayRefs_;
    // Grows with each header line that is read by its fields; TemplateSize turns it into header
    // field 2 at the end.
    size_t templateBytes_ = 0;
};

// A whole bitmap file (icon false) or an icon picture (a packed DIB of twice
// the height: colour rows, then mask rows), 24 bits per pixel, one colour.
MbdBytes Compiler::Bitmap(yaml_node_t *n, bool icon)
{
    Fields f(*this, n, "a bitmap");
    WORD width = Word(f.Need("width"), "width");
    WORD height = Word(f.Need("height"), "height");
    // The limits keep the sizes below far from the end of 32 bits: 1024 by 1024 pixels need 3072 *
    // 1024 = 3145728 bytes of colour.
    if (!width || !height || width > 1024 || height > 1024)
        Fail(n, "a bitmap is 1 to 1024 pixels wide and high");
    std::array<BYTE, 3> rgb = {255, 255, 255};
    if (yaml_node_t *c = f.Get("colour")) {
        std::vector<yaml_node_t *> items = Items(c, "colour");
        if (items.size() != 3)
            Fail(c, "expected [red, green, blue] for colour");
        for (int i = 0; i < 3; ++i)
            rgb[i] = Byte(items[i], "colour");
    }
    f.Finish();
    // Bitmap rows are padded to a multiple of 4 bytes. A width of 5 has 15 bytes of pixels, and
    // (15 + 3) & ~3 gives 16.
    DWORD stride = ((DWORD)width * 3 + 3) & ~3u;
    // The mask has one bit for each pixel and is padded likewise: a width of 5 takes 4 bytes and a
    // width of 33 takes 8.
    DWORD maskStride = (((DWORD)width + 31) / 32) * 4;
    DWORD bits = stride * height + (icon ? maskStride * height : 0);
    MbdBytes out;
    auto put16 = [&](WORD v) { out.push_back((BYTE)v); out.push_back((BYTE)(v >> 8)); };
    auto put32 = [&](DWORD v) { for (int i = 0; i < 4; ++i) out.push_back((BYTE)(v >> (8 * i))); };
    if (!icon) {
        put16(0x4D42);  // "BM"
        // The file size is the 14-byte file header, the 40-byte info header and the pixels. At 5
        // by 2 pixels that is 54 + 2 * 16 = 86, and the later 54 is the offset at which the pixels
        // start.
        put32(14 + 40 + bits);
        put32(0);
        put32(14 + 40);
    }
    put32(40);
    put32(width);
    // An icon's info header counts the colour rows and the mask rows together, hence twice the
    // height. The loop below still writes the colour rows once.
    put32(icon ? 2u * height : height);
    put16(1);
    put16(24);
    put32(0);
    put32(bits);
    // The horizontal and vertical resolution, in pixels per metre.
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (WORD y = 0; y < height; ++y) {
        for (WORD x = 0; x < width; ++x) {
            // A 24-bit pixel is stored as blue, green, red, the reverse of the order in the
            // source.
            out.push_back(rgb[2]);
            out.push_back(rgb[1]);
            out.push_back(rgb[0]);
        }
        // Fills the row up to the stride; at a width of 5 that is one zero byte after 15.
        out.resize(out.size() + (stride - width * 3u), 0);
    }
    if (icon)
        out.resize(out.size() + maskStride * height, 0);  // mask 0: every pixel shows
    return out;
}

// Each item is either an id, which is noted as a reference, or a whole rule, which is added to the
// model at once. Both forms may be mixed in one list, and the result keeps the order of the
// source. A missing key gives an empty list.
std::vector<WORD> Compiler::RuleList(Fields &f, const char *key, WORD type, int where)
{
    std::vector<WORD> out;
    yaml_node_t *n = f.Get(key);
    if (!n)
        return out;
    for (yaml_node_t *i : Items(n, key)) {
        if (i->type == YAML_MAPPING_NODE) {
            Fields rf(*this, i, std::string("an inline rule of ") + key);
            // Asked for again at each item, after the previous rule was added, so rules in one
            // list take positions that follow one another. Rule itself adds no record, so the
            // position still holds when Add runs below.
            WORD id = rf.Word("id", NextPosition(type));
            MbdRule r = Rule(rf);
            rf.Finish();
            Add(type, id, r, where, i);
            out.push_back(id);
        } else {
            WORD id = Word(i, key);
            Refer(type, id, i, key);
            out.push_back(id);
        }
    }
    return out;
}

// Serves types 7 and 8 alike and only reads the fields. The caller runs Finish and adds the
// record, which lets RuleList accept an id key beside the rule's own. Only the conditions are a
// chained list; the subject and the actions take no combinator.
MbdRule Compiler::Rule(Fields &f)
{
    MbdRule r;
    r.subject = Condition(f.Need("subject"), false, "subject");
    r.flags = f.Word("flags", 0);
    r.text = f.String("text");
    r.conditions = Conditions(f, "conditions", true);
    r.actions = Conditions(f, "actions", false);
    return r;
}

// Returns the option without adding it, since Feature must add the options after itself. The
// records the option brings along, its inline size and inline rules, are added right away during
// the call.
MbdOption Compiler::Option(Fields &f, WORD optionType)
{
    MbdOption o;
    o.name = f.String("name");
    o.linkType = f.Word("linkType", 0);
    o.linkId = f.Word("linkId", 0);
    // The link is checked only when both halves are non-zero, because a type alone or an id alone
    // names no record.
    if (o.linkType && o.linkId)
        Refer(o.linkType, o.linkId, f.Get("linkId"), "linkId");
    o.sizeRecordId = SizeRef(f, "sizeRecordId", "sizeRange");
    int where = MBD_MAIN;
    o.ruleList7 = RuleList(f, "ruleList7", 7, where);
    o.ruleList8 = RuleList(f, "ruleList8", 8, where);
    if (yaml_node_t *v = f.Get("value"))
        o.value = Value(v, "value");
    else
        o.value = mbd_NoValue(0);
    o.iconId = f.Word("iconId", 0);
    // The key is fetched a second time only for its node, so that a missing icon is reported at
    // its own line.
    Refer(18, o.iconId, f.Get("iconId"), "iconId");
    (void)optionType;
    return o;
}

// Unlike the other record readers it adds its record itself, as its inline options must go in
// behind it. Inline sizes and rules are added while the fields are read, then the feature, then
// its options in source order.
void Compiler::Feature(Fields &f, WORD type, WORD id, int where, yaml_node_t *n)
{
    MbdFeature r;
    r.name = f.String("name");
    r.controlKind = f.Byte("controlKind", 0);
    r.sizeRecordId = SizeRef(f, "sizeRecordId", "sizeRange");
    r.ruleList7 = RuleList(f, "ruleList7", 7, where);
    r.ruleList8 = RuleList(f, "ruleList8", 8, where);
    r.iconId = f.Word("iconId", 0);
    Refer(18, r.iconId, f.Get("iconId"), "iconId");
    r.secondName = f.String("secondName");
    // Device features (3) own device options (13), and document features (4) own document options
    // (14).
    WORD optionType = type == 3 ? 13 : 14;
    yaml_node_t *ids = f.Get("optionIds");
    yaml_node_t *inline_ = f.Get("options");
    if (ids && inline_)
        Fail(inline_, "give either optionIds or options");
    if (ids) {
        for (yaml_node_t *i : Items(ids, "optionIds")) {
            r.optionIds.push_back(Word(i, "optionIds"));
            Refer(optionType, r.optionIds.back(), i, "optionIds");
        }
    }
    WORD defaultOption = 0;
    // Options are held back here until the feature has been added; optionNodes runs beside it and
    // gives Add the place for its warnings.
    std::vector<std::pair<WORD, MbdOption>> options;
    std::vector<yaml_node_t *> optionNodes;
    if (inline_) {
        std::vector<yaml_node_t *> items = Items(inline_, "options");
        // The options follow the feature in their table; their ids are the positions they take there.
        WORD next = NextPosition(optionType);
        for (yaml_node_t *i : items) {
            Fields of(*this, i, "an option");
            // The default id follows the count of options, not the ids given before: next goes up
            // once for each option even when that one names its own id. Reading an option adds no
            // option record, so the count stays true through the loop.
            WORD oid = of.Word("id", next);
            if (yaml_node_t *d = of.Get("default")) {
                if (Bool(d, "default")) {
                    if (defaultOption)
                        Fail(d, "a feature has one default option");
                    // Taken before the option's id is pushed, hence the + 1 to count from 1. At
                    // the third option two ids are stored, which gives 3.
                    defaultOption = (WORD)(r.optionIds.size() + 1);
                }
            }
            options.push_back({oid, Option(of, optionType)});
            optionNodes.push_back(i);
            of.Finish();
            r.optionIds.push_back(oid);
            ++next;
        }
    }
    yaml_node_t *d = f.Get("defaultOption");
    if (d && defaultOption)
        Fail(d, "give either defaultOption or one option with default: true");
    // An explicit number wins, then the option marked as default, then 1. Without either mark a
    // feature names its first option, even when it has no options at all.
    r.defaultOption = d ? Word(d, "defaultOption") : defaultOption ? defaultOption : (WORD)1;
    // An explicit number out of range is kept and only warned about. The marked option and the
    // fallback are not tested here.
    if (d && (r.defaultOption == 0 || r.defaultOption > r.optionIds.size()))
        warnings_.push_back(Where(d) + "defaultOption " + std::to_string(r.defaultOption) +
                            " is not one of the feature's " + std::to_string(r.optionIds.size()) + " options");
    // The options can name the feature's position in no way of their own; what ties them to it is
    // the list of ids in r, which must therefore be complete before this call.
    Add(type, id, r, where, n);
    for (size_t i = 0; i < options.size(); ++i)
        Add(optionType, options[i].first, options[i].second, where, optionNodes[i]);
}

// The readable form of a device font's metrics block: its fields by name
// (mbd_font.h); the names of the extended metrics are those of EXTTEXTMETRIC
// without their prefix.
MbdBytes Compiler::FontMetrics(yaml_node_t *n)
{
    Fields f(*this, n, "metrics");
    // Starts with the defaults of the structure, and each field passes its own current value as
    // the fallback, so a source needs to name only the fields that differ.
    MbdFontMetrics m;
    auto s16 = [&](const char *key, SHORT fallback) -> SHORT {
        yaml_node_t *x = f.Get(key);
        return x ? (SHORT)Number(x, -32768, 32767, key) : fallback;
    };
    // These texts are stored as plain characters. They go through Scalar and not String, so a
    // {ref: ...} or {raw: ...} mapping is refused here.
    auto text = [&](const char *key) -> std::string {
        yaml_node_t *x = f.Get(key);
        return x ? Ansi(x, Scalar(x, key)) : std::string();
    };
    m.version = f.Word("version", m.version);
    m.vertRes = f.Word("vertRes", m.vertRes);
    m.horzRes = f.Word("horzRes", m.horzRes);
    m.ascent = s16("ascent", m.ascent);
    m.internalLeading = s16("internalLeading", m.internalLeading);
    m.externalLeading = s16("externalLeading", m.externalLeading);
    m.italic = f.Byte("italic", m.italic);
    m.underline = f.Byte("underline", m.underline);
    m.strikeOut = f.Byte("strikeOut", m.strikeOut);
    m.weight = f.Word("weight", m.weight);
    m.charset = f.Byte("charset", m.charset);
    m.pitchAndFamily = f.Byte("pitchAndFamily", m.pitchAndFamily);
    m.averageWidth = f.Word("averageWidth", m.averageWidth);
    m.maxWidth = f.Word("maxWidth", m.maxWidth);
    m.firstChar = f.Byte("firstChar", m.firstChar);
    m.lastChar = f.Byte("lastChar", m.lastChar);
    m.defaultChar = f.Byte("defaultChar", m.defaultChar);
    m.breakChar = f.Byte("breakChar", m.breakChar);
    m.face = text("face");
    m.family = text("family");
    if (yaml_node_t *x = f.Get("extended")) {
        Fields e(*this, x, "extended");
        for (size_t i = 0; i < 26; i++)
            if (yaml_node_t *v = e.Get(mbd_ExtendedMetricNames[i]))
                m.extended[i] = (SHORT)Number(v, -32768, 65535, mbd_ExtendedMetricNames[i]);
        e.Finish();
    }
    m.widths = f.Words("widths");
    if (yaml_node_t *x = f.Get("kernPairs")) {
        // Set by the key alone, so an empty list of pairs is told apart from no kernPairs key.
        m.kernTable = true;
        for (yaml_node_t *pair : Items(x, "kernPairs")) {
            std::vector<yaml_node_t *> parts = Items(pair, "kernPairs");
            if (parts.size() != 3)
                Fail(pair, "a kerning pair is [first, second, amount]");
            m.kernPairs.push_back({Byte(parts[0], "kernPairs"), Byte(parts[1], "kernPairs"),
                                   (SHORT)Number(parts[2], -32768, 32767, "kernPairs")});
        }
    }
    m.fontId = text("fontId");
    // The double-byte extension: range widths, range tables and widths by code.
    if (yaml_node_t *x = f.Get("ranges"))
        for (yaml_node_t *i : Items(x, "ranges")) {
            std::vector<WORD> v = Words(i, "range [first, last, width]");
            if (v.size() != 3)
                Fail(i, "a range is [first, last, width]");
            m.ranges.push_back({v[0], v[1], v[2]});
        }
    if (yaml_node_t *x = f.Get("rangeTables"))
        for (yaml_node_t *i : Items(x, "rangeTables")) {
            Fields g(*this, i, "a range table");
            MbdFontMetrics::RangeTable table;
            table.first = Word(g.Need("first"), "first");
            table.last = Word(g.Need("last"), "last");
            table.widths = g.Words("widths");
            g.Finish();
            m.rangeTables.push_back(table);
        }
    if (yaml_node_t *x = f.Get("codeWidths"))
        for (yaml_node_t *i : Items(x, "codeWidths")) {
            std::vector<WORD> v = Words(i, "code width [code, width]");
            if (v.size() != 2)
                Fail(i, "a code width is [code, width]");
            m.codeWidths.push_back({v[0], v[1]});
        }
    f.Finish();
    // A block the device-font layer would refuse, or the width reader misread, is refused here.
    std::string fault = mbd_CheckFontMetrics(m);
    if (!fault.empty())
        Fail(n, "metrics: " + fault);
    return mbd_BuildFontMetrics(m);
}

// A paper gives either the ids of finished size records or its measures, from which the records
// are made. The keys for the measures are asked for only in the second form, so a margin beside
// sizeRecordIds is refused by the caller's Finish instead of being lost.
MbdPaper Compiler::Paper(Fields &f)
{
    MbdPaper p;
    p.name = f.String("name");
    p.paperByte = f.Byte("paperByte", 0);
    yaml_node_t *ids = f.Get("sizeRecordIds");
    yaml_node_t *size = f.Get("size");
    if (ids && size)
        Fail(size, "give either sizeRecordIds or size with its printable area and margins");
    if (ids) {
        std::vector<WORD> w = Words(ids, "sizeRecordIds");
        if (w.size() < 3 || w.size() > 4)
            Fail(ids, "expected three or four size record ids (size, printable area, margins, duplex range)");
        // With three ids the fourth slot, the duplex range, keeps its default.
        for (size_t i = 0; i < w.size(); ++i) {
            p.sizeIds[i] = w[i];
            Refer(17, w[i], ids, "sizeRecordIds");
        }
    } else if (size) {
        std::array<WORD, 2> s = Pair(size, "size");
        // Without maxSize the largest size equals the smallest, which describes a paper of one
        // fixed size.
        std::array<WORD, 2> maxSize = f.Get("maxSize") ? Pair(f.Get("maxSize"), "maxSize") : s;
        std::array<WORD, 2> lt = {0, 0}, rb = {0, 0};
        if (yaml_node_t *m = f.Get("marginLeftTop"))
            lt = Pair(m, "marginLeftTop");
        if (yaml_node_t *m = f.Get("marginRightBottom"))
            rb = Pair(m, "marginRightBottom");
        // The printable area is the size less the margins unless given.
        auto less = [&](const std::array<WORD, 2> &whole, yaml_node_t *at) {
            // Worked out in int so that margins larger than the paper come out negative and can be
            // refused; as WORD they would wrap to a large size. A paper of 2100 by 2970 with 50 on
            // each side gives 2000 by 2870.
            int w = whole[0] - lt[0] - rb[0], h = whole[1] - lt[1] - rb[1];
            if (w < 0 || h < 0)
                Fail(at, "the margins are larger than the paper");
            return std::array<WORD, 2>{(WORD)w, (WORD)h};
        };
        std::array<WORD, 2> minPrintable =
            f.Get("minPrintable") ? Pair(f.Get("minPrintable"), "minPrintable") : less(s, size);
        std::array<WORD, 2> maxPrintable =
            f.Get("maxPrintable") ? Pair(f.Get("maxPrintable"), "maxPrintable") : less(maxSize, size);
        // SizeFor shares equal records, so a paper with no margins and no printable area of its
        // own gets the same id in the first two slots.
        p.sizeIds[0] = SizeFor(s, maxSize);
        p.sizeIds[1] = SizeFor(minPrintable, maxPrintable);
        p.sizeIds[2] = SizeFor(lt, rb);
        yaml_node_t *dmin = f.Get("duplexMinSize");
        yaml_node_t *dmax = f.Get("duplexMaxSize");
        // The duplex range needs both ends. With neither key the fourth slot keeps its default.
        if ((dmin == nullptr) != (dmax == nullptr))
            Fail(dmin ? dmin : dmax, "give both duplexMinSize and duplexMaxSize");
        if (dmin)
            p.sizeIds[3] = SizeFor(Pair(dmin, "duplexMinSize"), Pair(dmax, "duplexMaxSize"));
    } else {
        Fail(f.map, "a paper gives its size (or sizeRecordIds)");
    }
    p.libraryPaperCode = f.Word("libraryPaperCode", 0xFFFF);
    p.paperWord = f.Word("paperWord", 0);
    p.duplexSizeMode = f.Byte("duplexSizeMode", 1);
    p.flags = f.Word("flags", 0);
    return p;
}

// The size comes from a pair of custom sizes, from a record id or, with neither, from a shared
// record of zeros. The pair must be complete, and it cannot stand beside an id. Types 5 and 6 are
// both read here.
MbdSource Compiler::Source(Fields &f)
{
    MbdSource s;
    s.name = f.String("name");
    yaml_node_t *minC = f.Get("minCustomSize");
    yaml_node_t *maxC = f.Get("maxCustomSize");
    yaml_node_t *id = f.Get("sizeRecordId");
    if ((minC || maxC) && id)
        Fail(id, "give either sizeRecordId or minCustomSize and maxCustomSize");
    if ((minC == nullptr) != (maxC == nullptr))
        Fail(minC ? minC : maxC, "give both minCustomSize and maxCustomSize");
    if (minC) {
        s.sizeRecordId = SizeFor(Pair(minC, "minCustomSize"), Pair(maxC, "maxCustomSize"));
    } else if (id) {
        s.sizeRecordId = Word(id, "sizeRecordId");
        Refer(17, s.sizeRecordId, id, "sizeRecordId");
    } else {
        // The reader fetches the source's size record whatever it holds.
        s.sizeRecordId = SizeFor({0, 0}, {0, 0});
    }
    s.trayCode = f.Word("trayCode", 0);
    s.paperIds = f.Words("paperIds");
    s.paperModes = f.Words("paperModes");
    if (yaml_node_t *b = f.Get("backSideAllowed"))
        s.backSideAllowed = Bool(b, "backSideAllowed") ? 1 : 0;
    s.secondName = f.String("secondName");
    return s;
}

// Reads the keys common to all records (type, in, id and the listing flags), builds a body for the
// type and adds it at the end. Features are the exception, as they add themselves and return
// early. Finish runs on every path before the record counts as read.
void Compiler::Record(yaml_node_t *n)
{
    Fields f(*this, n, "a record");
    // A number is let through up to 0xFFFF so that one without a table gets the clearer message of
    // the range test below.
    WORD type = NamedNumber(f.Need("type"), kRecordTypes, sizeof kRecordTypes / sizeof kRecordTypes[0], 0xFFFF,
                            "record type");
    if (type < 3 || type > 23)
        Fail(f.Get("type"), "record type " + std::to_string(type) + " has no table (3 to 23)");
    // From here on, faults about missing or unknown keys name the type as the source wrote it.
    f.what = "a record of type " + Scalar(f.Get("type"), "type");
    int where = MBD_MAIN;
    if (yaml_node_t *in = f.Get("in")) {
        std::string t = Scalar(in, "in");
        if (t == "linked")
            where = MBD_LINKED;
        else if (t != "main")
            Fail(in, "'in' is main or linked, not '" + t + "'");
        // The linked header has been read before any record, so an empty name here really means
        // that there is no linked file.
        if (where == MBD_LINKED && model_.linkedFileName.empty())
            Fail(in, "a record in the linked file needs a 'linked' file header");
    }
    bool idGiven = f.Get("id") != nullptr;
    // The position is taken before the body is read. The types allowed to leave out their id add
    // no record of their own type while their body is built, so the number is still right when Add
    // runs.
    WORD id = idGiven ? Word(f.Get("id"), "id") : NextPosition(type);
    if (!idGiven && type != 7 && type != 8 && type != 13 && type != 14 && type != 15 && type != 20)
        Fail(n, "a record gives its id (only options, rules, header lines and value arrays are numbered by "
                "position)");
    bool listInMain = true, listInLinked = true;
    if (yaml_node_t *x = f.Get("listInMain"))
        listInMain = Bool(x, "listInMain");
    if (yaml_node_t *x = f.Get("listInLinked"))
        listInLinked = Bool(x, "listInLinked");

    MbdBody body;
    // No field of a raw body is read, so any key besides bytes and the common ones is refused. Ids
    // inside the bytes are not checked against the other records.
    if (yaml_node_t *raw = f.Get("bytes")) {
        // A raw body is written as it stands: only the framing is the compiler's.
        body = Hex(raw, "bytes");
        f.Finish();
    } else {
        switch (type) {
        case 3:
        case 4:
            Feature(f, type, id, where, n);
            f.Finish();
            if (!listInMain || !listInLinked) {
                // Feature does not hand back its entry, so it is looked up again by type and id to
                // set the two flags. The search is needed only when one of them was turned off.
                for (MbdRecordEntry &e : model_.records)
                    if (e.type == type && e.id == id) {
                        e.listInMain = listInMain;
                        e.listInLinked = listInLinked;
                    }
            }
            return;
        case 5:
        case 6: body = Source(f); break;
        case 7:
        case 8: body = Rule(f); break;
        case 9: {
            MbdIllustration r;
            r.conditions = Conditions(f, "conditions", true);
            Fields p(*this, f.Need("placement"), "placement");
            r.x = p.Word("x", 0);
            r.y = p.Word("y", 0);
            r.imageId = Word(p.Need("imageId"), "imageId");
            // The reference is checked after all records are read, so the image may follow the
            // illustration that uses it.
            Refer(12, r.imageId, p.Get("imageId"), "imageId");
            p.Finish();
            body = r;
            break;
        }
        case 10: body = Paper(f); break;
        case 11: {
            MbdFont r;
            r.name = f.String("name");
            r.familyName = f.String("familyName");
            if (yaml_node_t *x = f.Get("faceNames"))
                r.faceNames = Strings(x, "faceNames");
            if (yaml_node_t *x = f.Get("otherNames"))
                r.otherNames = Strings(x, "otherNames");
            r.skipped = f.Hex("skipped");
            // The metrics block by its fields (mbd_font.h), or as hex bytes stored as they stand.
            if (yaml_node_t *x = f.Get("metrics"))
                r.metrics = x->type == YAML_MAPPING_NODE ? FontMetrics(x) : Hex(x, "metrics");
            r.flags = f.Word("flags", 0);
            if (yaml_node_t *x = f.Get("values"))
                r.values = Values(x, "values");
            body = r;
            break;
        }
        case 12: {
            MbdImage r;
            r.kind = f.Byte("kind", 1);
            r.aux1 = f.Word("aux1", 0);
            r.aux2 = f.Word("aux2", 0);
            r.skipped = f.Hex("skipped");
            yaml_node_t *file = f.Get("bitmapFile");
            yaml_node_t *gen = f.Get("bitmap");
            if (file && gen)
                Fail(gen, "give either bitmapFile or bitmap");
            if (!file && !gen)
                Fail(n, "an image gives bitmapFile (hex) or bitmap {width, height}");
            r.bitmapFile = file ? Hex(file, "bitmapFile") : Bitmap(gen, false);
            body = r;
            break;
        }
        case 13:
        case 14: body = Option(f, type); break;
        case 15: {
            MbdHeaderLine r;
            r.valueItem = f.Word("valueItem", 0);
            r.tests = Conditions(f, "tests", true);
            r.text = f.String("text");
            r.attributeText = f.String("attributeText");
            r.flags = f.Word("flags", 0);
            // Sums the stored size of both texts, 300 bytes of room for a value when the line has
            // a valueItem, and 2 more. Texts encoded to 10 and 4 bytes with a valueItem give 10 +
            // 4 + 300 + 2 = 316.
            templateBytes_ += mbd_EncodeString(r.text).size() + mbd_EncodeString(r.attributeText).size() +
                              (r.valueItem ? 300 : 0) + 2;
            body = r;
            break;
        }
        case 16: {
            MbdGatedData r;
            r.conditions = Conditions(f, "conditions", true);
            r.byteA = f.Byte("byteA", 0);
            r.byteB = f.Byte("byteB", 0);
            r.data = f.Hex("data");
            body = r;
            break;
        }
        case 17: {
            MbdSize r;
            std::array<WORD, 2> a = Pair(f.Need("first"), "first");
            // With one pair given, both ends of the size record are the same.
            std::array<WORD, 2> b = f.Get("second") ? Pair(f.Get("second"), "second") : a;
            r.first[0] = a[0];
            r.first[1] = a[1];
            r.second[0] = b[0];
            r.second[1] = b[1];
            body = r;
            break;
        }
        case 18: {
            MbdIcon r;
            yaml_node_t *pic = f.Get("picture");
            yaml_node_t *gen = f.Get("bitmap");
            if (pic && gen)
                Fail(gen, "give either picture or bitmap");
            if (!pic && !gen)
                Fail(n, "an icon gives picture (hex) or bitmap {width, height}");
            r.picture = pic ? Hex(pic, "picture") : Bitmap(gen, true);
            body = r;
            break;
        }
        case 19: {
            MbdValueName r;
            r.name = f.String("name");
            r.flag = f.Byte("flag", 0);
            r.secondName = f.String("secondName");
            body = r;
            break;
        }
        case 20: {
            MbdValueArray r;
            r.key = f.Word("key", 0);
            r.elementType = Byte(f.Need("elementType"), "elementType");
            r.elementSize = Word(f.Need("elementSize"), "elementSize");
            yaml_node_t *el = f.Get("elements");
            yaml_node_t *bytes = f.Get("bytes");
            if (el && bytes)
                Fail(bytes, "give either elements or bytes");
            if (el) {
                // An element is read as one 64-bit number, so it cannot be wider than 8 bytes.
                if (r.elementSize == 0 || r.elementSize > 8)
                    Fail(el, "elements are numbers of 1 to 8 bytes; give bytes for other sizes");
                for (yaml_node_t *i : Items(el, "elements")) {
                    // The range covers signed and unsigned readings of the element: one byte takes
                    // -128 to 255, two bytes -32768 to 65535. Eight bytes need their own branch,
                    // as shifting by 64 is undefined.
                    long long v = r.elementSize >= 8 ? Number(i, INT64_MIN, INT64_MAX, "element")
                                                     : Number(i, -(1ll << (8 * r.elementSize - 1)),
                                                              (1ll << (8 * r.elementSize)) - 1, "element");
                    // Written low byte first from the two's complement form, so -1 in a two-byte
                    // element becomes FF FF.
                    for (WORD b = 0; b < r.elementSize; ++b)
                        r.elements.push_back((BYTE)((unsigned long long)v >> (8 * b)));
                }
            } else if (bytes) {
                r.elements = Hex(bytes, "bytes");
            }
            if (yaml_node_t *c = f.Get("count")) {
                // An explicit count is stored as given, and the test for whole elements is then
                // left out. That test also skips an element size of 0, by which it could not
                // divide.
                r.countSet = true;
                r.count = Word(c, "count");
            } else if (r.elementSize && r.elements.size() % r.elementSize) {
                Fail(bytes ? bytes : n, "the bytes are not a whole number of elements");
            }
            body = r;
            break;
        }
        case 21: {
            MbdPreset r;
            r.name = f.String("name");
            if (yaml_node_t *vs = f.Get("values")) {
                for (yaml_node_t *i : Items(vs, "values")) {
                    Fields pv(*this, i, "a preset value");
                    MbdPresetValue v;
                    v.itemId = Word(pv.Need("itemId"), "itemId");
                    // A preset value takes the same typed form as the values of conditions and
                    // fonts, array references included.
                    v.value = Value(pv.Need("value"), "value");
                    pv.Finish();
                    r.values.push_back(v);
                }
            }
            body = r;
            break;
        }
        case 22: {
            MbdQueryRule r;
            r.group = f.Word("group", 0);
            r.key = f.Word("key", 0);
            r.valueType = f.Byte("valueType", 0);
            r.valueLength = f.Word("valueLength", 0);
            r.kind = f.Byte("kind", 0);
            r.flags = f.Word("flags", 0);
            r.extra = f.Word("extra", 0);
            if (yaml_node_t *x = f.Get("attributeNames"))
                r.attributeNames = Strings(x, "attributeNames");
            if (yaml_node_t *x = f.Get("values"))
                r.values = Values(x, "values");
            body = r;
            break;
        }
        case 23: {
            MbdSourceRule r;
            r.conditions = Conditions(f, "conditions", true);
            if (yaml_node_t *m = f.Get("mappings")) {
                for (yaml_node_t *i : Items(m, "mappings")) {
                    std::vector<WORD> w = Words(i, "mappings");
                    if (w.size() != 3)
                        Fail(i, "a mapping is [first, paper-source id, value]");
                    r.mappings.push_back({w[0], w[1], w[2]});
                }
            }
            body = r;
            break;
        }
        }
        f.Finish();
    }
    // Run finds size records ahead of time by the texts "size" and "17" only. The insert here also
    // covers a type written another way, such as 0x11.
    if (type == 17)
        explicitSizes_.insert(id);
    // Comes after the body is built, since reading a body may itself add sizes or rules. The flags
    // are set on the entry that Add returns.
    MbdRecordEntry &e = Add(type, id, body, where, n);
    e.listInMain = listInMain;
    e.listInLinked = listInLinked;
}

// Read without the Fields helper, because a field may be named by its text or by its number. The
// row of the field table decides how the value is read: size 0 means strings, otherwise numbers of
// that many bytes, and count 0 means a list in both cases.
void Compiler::HeaderFields(yaml_node_t *n, MbdFile &file)
{
    if (n->type != YAML_MAPPING_NODE)
        Fail(n, "expected a mapping of header fields");
    std::set<DWORD> seen;
    for (yaml_node_pair_t *p = n->data.mapping.pairs.start; p < n->data.mapping.pairs.top; ++p) {
        yaml_node_t *k = Node(p->key), *v = Node(p->value);
        std::string name = k->type == YAML_SCALAR_NODE ? Text(k) : "";
        DWORD key = 0;
        // Key 0 is no field and serves as "not found", so the search starts at 1.
        for (DWORD i = 1; i < 40; ++i)
            if (name == mdc_FieldNames[i])
                key = i;
        if (!key && !name.empty() && std::isdigit((unsigned char)name[0]))
            key = (DWORD)Number(k, 1, 39, "header field key");
        if (!key)
            Fail(k, "unknown header field '" + name + "'");
        // Compared by number and not by spelling, so a field given once by name and once by number
        // is caught as well.
        if (!seen.insert(key).second)
            Fail(k, "header field " + std::to_string(key) + " given twice");
        const HeaderFieldRow *row = ddd_HeaderFieldRow(key);
        const char *what = mdc_FieldNames[key];
        if (row->size == 0) {
            if (row->count == 0)
                mbd_SetStrings(file, key, Strings(v, what));
            else
                mbd_SetString(file, key, String(v, what));
            continue;
        }
        // The largest number that the field's size can store: 255 for one byte, 65535 for two, and
        // 32 bits for any other size.
        long long hi = row->size == 1 ? 0xFF : row->size == 2 ? 0xFFFF : 0xFFFFFFFFll;
        if (row->count == 0) {
            std::vector<DWORD> values;
            for (yaml_node_t *i : Items(v, what))
                values.push_back((DWORD)Number(i, 0, hi, what));
            mbd_SetNumbers(file, key, values);
        } else {
            mbd_SetNumber(file, key, (DWORD)Number(v, 0, hi, what));
        }
    }
}

// Fills either file's header. The main file falls back on the output name, while the linked file
// must name itself. The linkedFileName key is asked for only in the main header, so Finish refuses
// it in the linked one.
void Compiler::Header(yaml_node_t *n, MbdFile &file, bool main, const std::string &outputName)
{
    Fields f(*this, n, main ? "the main file header" : "the linked file header");
    auto ansiName = [&](const char *key, const std::string &fallback) {
        yaml_node_t *x = f.Get(key);
        std::string t = x ? Ansi(x, Scalar(x, key)) : fallback;
        // Measured after the conversion to the code page, so the limit counts stored bytes and not
        // characters of the source.
        if (t.size() > 63)
            Fail(x ? x : n, std::string(key) + " has room for 63 bytes");
        return t;
    };
    file.fileName = ansiName("fileName", main ? outputName : std::string());
    if (!main && file.fileName.empty())
        Fail(n, "the linked file gives its fileName");
    file.versionText = ansiName("versionText", "V:1.0.0");
    // A stricter limit on top of the common 63 bytes. The default text is well below it, so the
    // key is present whenever this fails and its node can be named.
    if (file.versionText.size() > 23)
        Fail(f.Get("versionText"), "versionText has room for 23 bytes");
    if (yaml_node_t *dv = f.Get("dataVersion"))
        file.dataVersion = (DWORD)Number(dv, 0, 0x7FFFFFFF, "dataVersion");
    if (yaml_node_t *b = f.Get("dataVersionBytes")) {
        std::vector<yaml_node_t *> items = Items(b, "dataVersionBytes");
        if (items.size() != 4)
            Fail(b, "expected four bytes for dataVersionBytes");
        file.dataVersionBytesSet = true;
        for (int i = 0; i < 4; ++i)
            file.dataVersionBytes[i] = Byte(items[i], "dataVersionBytes");
        // The four bytes win over a dataVersion given beside them, so that the number and the
        // bytes agree.
        file.dataVersion = ddd_DataVersionOf(file.dataVersionBytes);
    }
    file.modelName = ansiName("modelName", "");
    if (main) {
        // Replaces the name that Run took from the linked header; an empty text here clears it,
        // and Run tests for that.
        if (yaml_node_t *l = f.Get("linkedFileName"))
            model_.linkedFileName = Ansi(l, Scalar(l, "linkedFileName"));
    }
    if (yaml_node_t *fields = f.Get("fields"))
        HeaderFields(fields, file);
    f.Finish();
}

// resources: {file name: {string id: text}}: string-resource modules for the
// references of the model (module n is element n - 1 of resourceModules).
void Compiler::Resources(yaml_node_t *n)
{
    if (n->type != YAML_MAPPING_NODE)
        Fail(n, "expected a mapping of module file names for resources");
    for (yaml_node_pair_t *p = n->data.mapping.pairs.start; p < n->data.mapping.pairs.top; ++p) {
        yaml_node_t *name = Node(p->key), *table = Node(p->value);
        std::string file = Scalar(name, "a resource module name");
        // No folder part is allowed, neither with a slash nor with a backslash.
        if (file.empty() || file.find('/') != std::string::npos || file.find('\\') != std::string::npos)
            Fail(name, "a resource module is a plain file name");
        // The list is searched by exact name, so names that differ only in case count as two
        // modules.
        for (const MdcResourceModule &m : resources)
            if (m.fileName == file)
                Fail(name, "resource module " + file + " given twice");
        if (table->type != YAML_MAPPING_NODE)
            Fail(table, "expected a mapping of string ids to texts for " + file);
        std::map<UINT, std::u16string> strings;
        for (yaml_node_pair_t *q = table->data.mapping.pairs.start; q < table->data.mapping.pairs.top; ++q) {
            yaml_node_t *id = Node(q->key);
            UINT number = (UINT)Number(id, 1, 0xFFFF, "string id");
            // The map is keyed by number, so 1 and 0x1 count as the same string id. The texts stay
            // UTF-16 and are not bound to the model's code page.
            if (!strings.emplace(number, plt_FromUtf8(Scalar(Node(q->value), "a resource string"))).second)
                Fail(id, "string " + std::to_string(number) + " given twice in " + file);
        }
        resources.push_back({file, mbd_BuildResourceFile(strings)});
    }
}

// Runs once all records are in, so the order of definition and use in the source does not matter.
// A missing target stops the compile at the node that named it. Plain references are searched in
// both files, array references only among the arrays listed in the main one.
void Compiler::CheckReferences()
{
    for (const Reference &r : refs_) {
        bool found = false;
        for (const MbdRecordEntry &e : model_.records)
            found = found || (e.type == r.type && e.id == r.id);
        if (!found)
            Fail(r.node, r.what + " " + std::to_string(r.id) + " names no record of type " + std::to_string(r.type));
    }
    for (const auto &a : arrayRefs_) {
        WORD count = 0;
        for (const MbdRecordEntry &e : model_.records)
            count = (WORD)(count + (e.type == 20 && e.listInMain));
        // Arrays are named by their place in the table, counted from 1, and not by their id. With
        // two arrays listed, 1 and 2 are valid while 0 and 3 are refused.
        if (a.first == 0 || a.first > count)
            Fail(a.second, "array " + std::to_string(a.first) + " is no table position of a value array (there are " +
                               std::to_string(count) + ")");
    }
}

// Header field 2 bounds the job header: unless the source gives it, it is the
// stored size of the template lines with room for each line's value.
void Compiler::TemplateSize(MbdFile &file)
{
    // A value for field 2 in the source is left alone, and without counted header lines the field
    // is not set at all.
    if (file.fields.count(2) || templateBytes_ == 0)
        return;
    mbd_SetNumber(file, 2, (DWORD)templateBytes_);
}

// The order is fixed by what later steps need: the code page before any text, the linked header
// before the main one, both before the records, and the scan for size ids before the first record
// that may hold an inline size. The checks of references and the template size need all records
// and come last.
void Compiler::Run(yaml_node_t *root, const std::string &outputName)
{
    // libyaml gives no root node for an empty document, so there is no mark to report and the
    // place is set by hand.
    if (!root)
        throw SourceFault{1, 1, "the source is empty"};
    Fields top(*this, root, "the model source");
    if (yaml_node_t *cp = top.Get("codePage"))
        codePage_ = (UINT)Number(cp, 1, 65535, "codePage");
    // The linked file's name goes into the main header, so the linked header comes first.
    yaml_node_t *linked = top.Get("linked");
    if (linked) {
        Header(linked, model_.linked, false, "");
        model_.linkedFileName = model_.linked.fileName;
    }
    Header(top.Need("main"), model_.main, true, outputName);
    // Only a main header that gives an empty linkedFileName can get here, since the linked header
    // must have named its file.
    if (linked && model_.linkedFileName.empty())
        Fail(linked, "the main file names no linked file (linkedFileName is empty)");
    yaml_node_t *records = top.Get("records");
    if (yaml_node_t *r = top.Get("resources"))
        Resources(r);
    // Comes before the records are walked, so a misspelt top-level key is reported ahead of any
    // fault inside a record.
    top.Finish();
    std::vector<yaml_node_t *> items;
    if (records)
        items = Items(records, "records");
    // Size records the source numbers itself keep their ids; inline sizes take others.
    for (yaml_node_t *r : items) {
        // Passed over here; Record refuses such an item with a proper message when its turn comes.
        if (r->type != YAML_MAPPING_NODE)
            continue;
        yaml_node_t *type = nullptr, *id = nullptr;
        for (yaml_node_pair_t *p = r->data.mapping.pairs.start; p < r->data.mapping.pairs.top; ++p) {
            std::string k = Text(Node(p->key));
            if (k == "type")
                type = Node(p->value);
            if (k == "id")
                id = Node(p->value);
        }
        if (type && id && type->type == YAML_SCALAR_NODE && (Text(type) == "size" || Text(type) == "17"))
            explicitSizes_.insert(Word(id, "id"));
    }
    for (yaml_node_t *r : items)
        Record(r);
    // An inline option or rule can be referred to like any other record, since it was added to the
    // same list.
    CheckReferences();
    TemplateSize(model_.main);
}

} // namespace

// For callers with no use for resource modules: they are still compiled and checked, then dropped.
bool mdc_CompileText(const std::string &text, const std::string &outputName, MbdModel &model,
                     std::vector<std::string> &warnings, MdcError &error)
{
    std::vector<MdcResourceModule> resources;
    return mdc_CompileTextWithResources(text, outputName, model, resources, warnings, error);
}

// Parses the text, runs one Compiler over it and turns a SourceFault into error and a false
// result. The model is cleared at the start but filled in place, so after a failure it may hold
// part of the records. Warnings are only appended to; a caller that reuses the list must empty it.
bool mdc_CompileTextWithResources(const std::string &text, const std::string &outputName, MbdModel &model,
                                  std::vector<MdcResourceModule> &resources, std::vector<std::string> &warnings,
                                  MdcError &error)
{
    model = MbdModel();
    resources.clear();
    yaml_parser_t parser;
    yaml_document_t doc;
    if (!yaml_parser_initialize(&parser)) {
        error = {0, 0, "out of memory"};
        return false;
    }
    yaml_parser_set_input_string(&parser, (const unsigned char *)text.data(), text.size());
    if (!yaml_parser_load(&parser, &doc)) {
        // The parser still owns the problem and context texts, so they are copied into error
        // before it is deleted. The document needs no delete on this path, as a failed load leaves
        // none behind.
        yaml_mark_t m = parser.problem_mark;
        error = {(int)m.line + 1, (int)m.column + 1,
                 std::string(parser.problem ? parser.problem : "bad YAML") +
                     (parser.context ? std::string(" ") + parser.context : std::string())};
        yaml_parser_delete(&parser);
        return false;
    }
    bool ok = true;
    try {
        Compiler c(&doc, model, warnings);
        c.Run(yaml_document_get_root_node(&doc), outputName);
        // Reached only when Run did not throw, so after a fault the list stays empty as cleared
        // above.
        resources = c.resources;
    } catch (const SourceFault &f) {
        error = {f.line, f.column, f.message};
        ok = false;
    }
    // Both outcomes pass here. The compiler object, which keeps pointers into the document, is
    // already gone at this point.
    yaml_document_delete(&doc);
    yaml_parser_delete(&parser);
    return ok;
}

// Reads a whole file as raw bytes, with no change of line ends. The output is assigned only at the
// end, so on false it keeps its old content. An empty file is a success and gives an empty string.
bool mdc_ReadHostFile(const std::string &path, std::string &bytes)
{
    // A folder opens as a stream but fails (and throws) on the first read.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    // Tests the input stream and not the collecting one, because copying an empty file sets the
    // fail state on the latter.
    if (in.bad())
        return false;
    bytes = all.str();
    return true;
}
