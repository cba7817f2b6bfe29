// brennapl SOURCE OUTPUT: makes the layer rows of the layout and paper-feed
// previews from their readable description (pic_layer_rows.txt) into a header:
// one enumerator a group (PIC_GROUP_<NAME>), the group table (first row, row
// count, index formula) and the one array of every row. A description with a
// fault (a row given twice or not at all, a bitmap id or position out of range,
// an unknown statement) is refused with its line and nothing is written.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
    // Rows of "-" lines get id 0, so only a negative id marks a row as missing; both the duplicate
    // check and the final check rely on this.
    long id = -1;  // -1: not given yet
    int x = 0;
    int y = 0;
};

struct Group {
    std::string name;
    // The index formula is copied as text into the table and is never evaluated here.
    std::string index;
    std::vector<Row> rows;
};

// Returns 1 so that main can pass the result straight on as its exit code.
int Fail(const std::string &source, int line, const std::string &what)
{
    std::fprintf(stderr, "brennapl: %s:%d: %s\n", source.c_str(), line, what.c_str());
    return 1;
}

// Accepts digits only, without sign or spaces. Nine digits at most, up to 999999999, always fit a
// long, so std::stol cannot throw here.
bool ReadNumber(const std::string &text, long &out)
{
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    out = std::stol(text);
    return true;
}

std::string Upper(const std::string &name)
{
    std::string out;
    for (char c : name)
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: brennapl SOURCE OUTPUT\n");
        return 2;
    }
    std::string source = argv[1];
    std::ifstream in(source);
    if (!in)
        return Fail(source, 0, "cannot be read");
    std::vector<Group> groups;
    // Runs parallel to groups, so that a missing row can be reported with the line of its group.
    std::vector<int> groupLines;
    // Only counting lines change it, and it carries over from one group to the next.
    long nextId = -1;  // the count a "+" line goes on with
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        number++;
        size_t start = text.find_first_not_of(" \t\r");
        if (start == std::string::npos || text[start] == '#')
            continue;
        std::istringstream words(text.substr(start));
        std::string first;
        words >> first;
        if (first == "group") {
            Group group;
            std::string count;
            long rows = 0;
            words >> group.name >> count;
            // The rest of the line is the formula, so it may contain spaces; only the leading ones
            // are removed below.
            std::getline(words, group.index);
            size_t at = group.index.find_first_not_of(' ');
            group.index = at == std::string::npos ? "" : group.index.substr(at);
            // The upper limit is checked before the rows are allocated, so a mistyped count is
            // refused instead of taking memory.
            if (group.name.empty() || !ReadNumber(count, rows) || rows < 1 || rows > 4096 || group.index.empty())
                return Fail(source, number, "a group needs a name, a row count and its index formula");
            for (const Group &known : groups)
                if (known.name == group.name)
                    return Fail(source, number, "group " + group.name + " is given twice");
            // Every row exists from here on with id -1, and the row lines fill them in any order.
            group.rows.resize(static_cast<size_t>(rows));
            groups.push_back(group);
            groupLines.push_back(number);
            continue;
        }
        if (groups.empty() || first.empty() || first.back() != ':')
            return Fail(source, number, "expected a group or a row line");
        // Row lines belong to the latest group; their numbers start at 0 within it.
        Group &group = groups.back();
        std::string range = first.substr(0, first.size() - 1);
        long low = 0;
        long high = 0;
        size_t dash = range.find('-');
        // A single number serves as both ends: "5:" gives low 5 and high 5. "3-" and "-3" leave
        // one side empty, which ReadNumber refuses.
        if (!ReadNumber(range.substr(0, dash), low) ||
            !ReadNumber(dash == std::string::npos ? range.substr(0, dash) : range.substr(dash + 1), high) ||
            high < low || high >= static_cast<long>(group.rows.size()))
            return Fail(source, number, "rows " + range + " are not rows of group " + group.name);
        std::string bitmap;
        words >> bitmap;
        long id = 0;
        long every = 1;
        bool counting = false;
        long x = 0;
        long y = 0;
        // A "-" row takes no further fields and keeps id 0 at position 0, 0, which stands for no
        // layer.
        if (bitmap != "-") {
            size_t plus = bitmap.find('+');
            if (plus != std::string::npos) {
                counting = true;
                std::string tail = bitmap.substr(plus + 1);
                // Without "/K" every stays 1. K must be at least 1 because it divides the row
                // offset below.
                if (!tail.empty() && (tail[0] != '/' || !ReadNumber(tail.substr(1), every) || every < 1))
                    return Fail(source, number, "a count steps as ID+/K with K at least 1");
                if (plus == 0) {
                    if (nextId < 0)
                        return Fail(source, number, "a \"+\" line needs a counting line before it");
                    // "+" at the start goes on after the last counting line, so a run can be split
                    // over several lines or groups.
                    id = nextId;
                } else if (!ReadNumber(bitmap.substr(0, plus), id)) {
                    return Fail(source, number, "a bitmap id is a number");
                }
            } else if (!ReadNumber(bitmap, id)) {
                return Fail(source, number, "a bitmap id is a number, or - for no layer");
            }
            std::string xs;
            std::string ys;
            words >> xs >> ys;
            if (id < 1 || id > 0x7FFFFFFF || !ReadNumber(xs, x) || !ReadNumber(ys, y) || x > 255 || y > 255)
                return Fail(source, number, "a layer needs a bitmap id and a position of 0 to 255");
        }
        // Leftover words are refused, which also catches a bitmap position after "-".
        std::string rest;
        if (words >> rest)
            return Fail(source, number, "unexpected \"" + rest + "\"");
        for (long r = low; r <= high; r++) {
            Row &row = group.rows[static_cast<size_t>(r)];
            if (row.id >= 0)
                return Fail(source, number, "row " + std::to_string(r) + " of group " + group.name + " is given twice");
            // Every K rows the id goes up by one. "0-3: 100+/2 5 6" gives rows 0 and 1 id 100 and
            // rows 2 and 3 id 101, all at 5, 6.
            row.id = counting ? id + (r - low) / every : id;
            row.x = static_cast<int>(x);
            row.y = static_cast<int>(y);
        }
        if (counting)
            nextId = id + (high - low) / every + 1;
    }
    if (groups.empty())
        return Fail(source, number, "no groups");
    size_t total = 0;
    for (size_t g = 0; g < groups.size(); g++) {
        // The check waits until the whole description is read, because a group's rows may come in
        // any order.
        for (size_t r = 0; r < groups[g].rows.size(); r++)
            if (groups[g].rows[r].id < 0)
                return Fail(source, groupLines[g],
                            "row " + std::to_string(r) + " of group " + groups[g].name + " is not given");
        total += groups[g].rows.size();
    }

    // The header is built in memory first, so a faulty description leaves the old output
    // untouched.
    std::ostringstream out;
    out << "// Made by brennapl from pic_layer_rows.txt: the layer rows of the previews.\n"
           "#pragma once\n\n#include \"pages/pic.h\"\n\n"
           "// The groups, in the order of the description.\n"
           "enum PicLayerGroupId {\n";
    for (const Group &group : groups)
        out << "    PIC_GROUP_" << Upper(group.name) << ",\n";
    // PIC_GROUP_COUNT follows the last group, so it equals the number of groups and sizes the
    // table below.
    out << "    PIC_GROUP_COUNT\n};\n\n"
           "#define PIC_LAYER_ROW_COUNT "
        << total
        << "u\n\n"
           "// Each group's slice of the rows and the index that picks its row.\n"
           "inline constexpr LayerGroup pic_LayerGroups[PIC_GROUP_COUNT] = {\n";
    // Each group starts where the one before ended: groups of 3 and 5 rows begin at 0 and 3. The
    // rows are written later in the same group order, which these offsets depend on.
    size_t first = 0;
    for (const Group &group : groups) {
        out << "    {\"" << group.name << "\", " << first << "u, " << group.rows.size() << "u, \"" << group.index
            << "\"},\n";
        first += group.rows.size();
    }
    out << "};\n\n"
           "// Bitmap id (0: no layer), x, y, source 1 (the resource module), zero.\n"
           "inline constexpr LayerEntry pic_LayerRows[PIC_LAYER_ROW_COUNT] = {\n";
    for (const Group &group : groups) {
        out << "    // " << group.name << ": " << group.index << "\n";
        // The two last fields are the same for every row; only id and position come from the
        // description.
        for (const Row &row : group.rows)
            out << "    {" << row.id << ", " << row.x << ", " << row.y << ", 1, 0},\n";
    }
    out << "};\n";
    std::string made = out.str();
    // The header is rewritten only when it changes, so that the module is not
    // rebuilt for an edit of the description's comments.
    std::ifstream old(argv[2], std::ios::binary);
    std::stringstream oldText;
    oldText << old.rdbuf();
    // The old file is read and the new one written in binary mode, so line ends are not converted
    // and equal text means equal bytes. If there is no old file, the comparison is skipped and the
    // header is written.
    if (old && oldText.str() == made)
        return 0;
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << made;
    if (!file) {
        std::fprintf(stderr, "brennapl: %s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
