// brennaart DESCRIPTION FOLDER: turns the artwork description (artwork.txt,
// one letter a pixel) into the resource data of the resource module: for each
// "icon ID W H" the file icon_ID.bin, an icon image as RT_ICON holds it (a
// 24-bit DIB whose height counts the image and the mask, the image rows then
// the mask rows, both bottom-up with rows padded to 32 bits; key pixels are
// black in the image and set in the mask), and for each "bitmap ID W H" the
// file bitmap_ID.bin, a 24-bit DIB without file header with the key pixels left
// magenta. Three statements make pictures without rows: "shapes bitmap|icon
// FIRST LAST W H" a framed box for each id of the range, its fill colour and
// a bar of its position within the range telling the ids apart, "gradient ID
// W H" an 8-bit bitmap with a full 256-colour table whose pixels run through
// it, and "sheet ID W H" a white sheet of paper with a black edge. A bad line
// is reported with its number and nothing is written.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const unsigned kKey = 0xFF00FF;  // magenta, the transparent colour of the artwork

struct Picture {
    bool icon;
    unsigned id, width, height;
    std::vector<std::string> rows;
    int line;
    bool gradient = false;  // an 8-bit bitmap of the 256-colour ramp
};

// Letters of the generated shapes: frame, bar and the fills they cycle through.
const char kFrame = '\x01', kBar = '\x02', kSheetInside = '\x03';
const unsigned kFills[] = {0xF0C060, 0x80C0F0, 0xA0E090, 0xF0A0C0, 0xC0C0F0, 0xF0E080};

// The rows of the box of one id: key around, a black frame, the fill, and a
// bar whose length tells the id's position in its range.
std::vector<std::string> ShapeRows(unsigned width, unsigned height, unsigned index, unsigned count)
{
    std::vector<std::string> rows(height, std::string(width, '.'));
    char fill = static_cast<char>('\x10' + index % (sizeof kFills / sizeof kFills[0]));
    for (unsigned y = 1; y + 1 < height; y++)
        for (unsigned x = 1; x + 1 < width; x++)
            rows[y][x] = (y == 1 || y + 2 == height || x == 1 || x + 2 == width) ? kFrame : fill;
    if (width > 6 && height > 6) {
        unsigned span = width - 6, bar = count > 1 ? 1 + index * (span - 1) / (count - 1) : span;
        for (unsigned x = 0; x < bar; x++)
            rows[height / 2][3 + x] = kBar;
    }
    return rows;
}

// The 256 colours of the gradient's table: a ramp through the hues.
unsigned RampColour(unsigned i)
{
    unsigned r = i < 128 ? 255 - 2 * i : 2 * (i - 128), g = i < 128 ? 2 * i : 255 - 2 * (i - 128),
             b = (i * 3) & 0xFF;
    return (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

std::vector<BYTE> EncodeGradient(const Picture &p)
{
    std::vector<BYTE> out;
    out.reserve(40 + 1024 + (size_t)p.width * p.height);
    auto put32 = [&](unsigned v) {
        for (int i = 0; i < 4; i++)
            out.push_back(static_cast<BYTE>(v >> (8 * i)));
    };
    put32(40);
    put32(p.width);
    put32(p.height);
    out.push_back(1);
    out.push_back(0);
    out.push_back(8);
    out.push_back(0);
    put32(0);
    put32(0);
    put32(0);
    put32(0);
    put32(256);
    put32(0);
    for (unsigned i = 0; i < 256; i++) {
        unsigned c = RampColour(i);
        out.push_back(static_cast<BYTE>(c));
        out.push_back(static_cast<BYTE>(c >> 8));
        out.push_back(static_cast<BYTE>(c >> 16));
        out.push_back(0);
    }
    for (unsigned r = p.height; r-- > 0;) {
        size_t start = out.size();
        for (unsigned x = 0; x < p.width; x++)
            out.push_back(static_cast<BYTE>((x * 256 / p.width + r * 64 / p.height) & 0xFF));
        while ((out.size() - start) % 4)
            out.push_back(0);
    }
    return out;
}

void Put16(std::vector<BYTE> &out, unsigned v)
{
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}

void Put32(std::vector<BYTE> &out, unsigned v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A BITMAPINFOHEADER of a 24-bit image of width x rows.
void PutHeader(std::vector<BYTE> &out, unsigned width, unsigned rows)
{
    Put32(out, sizeof(BITMAPINFOHEADER));
    Put32(out, width);
    Put32(out, rows);
    Put16(out, 1);
    Put16(out, 24);
    for (int i = 0; i < 6; i++)
        Put32(out, 0);
}

std::vector<BYTE> Encode(const Picture &p, const std::map<char, unsigned> &colours)
{
    std::vector<BYTE> out;
    PutHeader(out, p.width, p.icon ? p.height * 2 : p.height);
    for (unsigned r = p.height; r-- > 0;) {
        size_t start = out.size();
        for (char letter : p.rows[r]) {
            unsigned c = colours.at(letter);
            if (p.icon && c == kKey)
                c = 0;
            out.push_back(static_cast<BYTE>(c));
            out.push_back(static_cast<BYTE>(c >> 8));
            out.push_back(static_cast<BYTE>(c >> 16));
        }
        while ((out.size() - start) % 4)
            out.push_back(0);
    }
    if (!p.icon)
        return out;
    for (unsigned r = p.height; r-- > 0;) {
        std::vector<BYTE> row((p.width + 31) / 32 * 4, 0);
        for (unsigned x = 0; x < p.width; x++)
            if (colours.at(p.rows[r][x]) == kKey)
                row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

bool Fail(int line, const std::string &why)
{
    std::fprintf(stderr, "brennaart: line %d: %s.\n", line, why.c_str());
    return false;
}

bool Parse(std::istream &in, std::map<char, unsigned> *colours, std::vector<Picture> *pictures)
{
    (*colours)['.'] = kKey;
    (*colours)[kFrame] = 0x000000;
    (*colours)[kBar] = 0x2040A0;
    for (unsigned i = 0; i < sizeof kFills / sizeof kFills[0]; i++)
        (*colours)[static_cast<char>('\x10' + i)] = kFills[i];
    std::string text;
    int line = 0;
    Picture *open = nullptr;
    while (std::getline(in, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (open && open->rows.size() < open->height) {
            if (text.size() != open->width)
                return Fail(line, "a row of " + std::to_string(open->width) + " letters is expected");
            for (char letter : text)
                if (!colours->count(letter))
                    return Fail(line, std::string("the letter ") + letter + " names no colour");
            open->rows.push_back(text);
            continue;
        }
        open = nullptr;
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream words(text);
        std::string statement;
        words >> statement;
        if (statement == "colour") {
            std::string letter, hex;
            words >> letter >> hex;
            if (letter.size() != 1 || letter == "." || hex.size() != 6 ||
                hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return Fail(line, "colour takes a letter and six hexadecimal digits");
            (*colours)[letter[0]] = std::stoul(hex, nullptr, 16);
        } else if (statement == "icon" || statement == "bitmap") {
            Picture p{statement == "icon", 0, 0, 0, {}, line};
            if (!(words >> p.id >> p.width >> p.height) || p.id > 65535 || p.width < 1 || p.width > 256 ||
                p.height < 1 || p.height > 256)
                return Fail(line, statement + " takes an id and a size of 1 to 256 pixels");
            for (const Picture &q : *pictures)
                if (q.icon == p.icon && q.id == p.id)
                    return Fail(line, statement + " " + std::to_string(p.id) + " is given twice");
            pictures->push_back(p);
            open = &pictures->back();
        } else if (statement == "shapes") {
            std::string kind;
            unsigned first = 0, last = 0, width = 0, height = 0;
            if (!(words >> kind >> first >> last >> width >> height) || (kind != "icon" && kind != "bitmap") ||
                last > 65535 || first > last || width < 1 || width > 256 || height < 1 || height > 256)
                return Fail(line, "shapes takes icon or bitmap, a first and last id and a size of 1 to 256 pixels");
            for (unsigned id = first; id <= last; id++) {
                for (const Picture &q : *pictures)
                    if (q.icon == (kind == "icon") && q.id == id)
                        return Fail(line, kind + " " + std::to_string(id) + " is given twice");
                Picture p{kind == "icon", id, width, height, ShapeRows(width, height, id - first, last - first + 1),
                          line};
                pictures->push_back(p);
            }
        } else if (statement == "sheet") {
            // A sheet of paper: white inside a one-pixel black edge.
            Picture p{false, 0, 0, 0, {}, line};
            if (!(words >> p.id >> p.width >> p.height) || p.id > 65535 || p.width < 3 || p.width > 256 ||
                p.height < 3 || p.height > 256)
                return Fail(line, "sheet takes an id and a size of 3 to 256 pixels");
            for (const Picture &q : *pictures)
                if (!q.icon && q.id == p.id)
                    return Fail(line, "bitmap " + std::to_string(p.id) + " is given twice");
            (*colours)[kSheetInside] = 0xFFFFFF;
            for (unsigned y = 0; y < p.height; y++)
                p.rows.push_back(y == 0 || y + 1 == p.height
                                     ? std::string(p.width, kFrame)
                                     : kFrame + std::string(p.width - 2, kSheetInside) + kFrame);
            pictures->push_back(p);
        } else if (statement == "gradient") {
            Picture p{false, 0, 0, 0, {}, line};
            if (!(words >> p.id >> p.width >> p.height) || p.id > 65535 || p.width < 1 || p.width > 256 ||
                p.height < 1 || p.height > 256)
                return Fail(line, "gradient takes an id and a size of 1 to 256 pixels");
            for (const Picture &q : *pictures)
                if (!q.icon && q.id == p.id)
                    return Fail(line, "bitmap " + std::to_string(p.id) + " is given twice");
            p.gradient = true;
            pictures->push_back(p);
        } else {
            return Fail(line, "unknown statement " + statement);
        }
    }
    if (open && open->rows.size() < open->height)
        return Fail(open->line, "the picture ends before its last row");
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: brennaart DESCRIPTION FOLDER\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "brennaart: %s cannot be read.\n", argv[1]);
        return 1;
    }
    std::map<char, unsigned> colours;
    std::vector<Picture> pictures;
    if (!Parse(in, &colours, &pictures))
        return 1;
    for (const Picture &p : pictures) {
        std::string name = std::string(argv[2]) + "/" + (p.icon ? "icon_" : "bitmap_") + std::to_string(p.id) + ".bin";
        std::vector<BYTE> bytes = p.gradient ? EncodeGradient(p) : Encode(p, colours);
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "brennaart: %s cannot be written.\n", name.c_str());
            return 1;
        }
    }
    std::ofstream stamp(std::string(argv[2]) + "/artwork.stamp");
    stamp << pictures.size() << " pictures\n";
    return stamp ? 0 : 1;
}
