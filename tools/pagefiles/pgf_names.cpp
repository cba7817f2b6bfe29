// Page files without the PNG library: the sides and names of printed pages,
// their lines, PBM bytes and text files; compiled into the Windows test host too.
#include "pgf.h"

#include <cstdio>
#include <fstream>

// Derives what each printed page's files are called and how they are turned. pgf_Sides labels the
// pages from their duplex marks, pgf_Turns combines those labels, matched by index, with the
// bindings found in the job stream, and pgf_TurnBits applies a turn to the dots. The sides must
// therefore be worked out first, over the same page list. The remaining functions put page facts
// and host messages into text, build PBM bytes, write files and recognise page file names; nothing
// is kept between calls.
std::vector<std::string> pgf_Sides(const std::vector<SimPage> &printed)
{
    // A group gives its back sides (one sheet's, or two of a four-page group)
    // before their fronts.
    std::vector<std::string> sides;
    // Backs still waiting for their front. Marks of back, back, front, front take it through 1, 2,
    // 1, 0, so an unmarked page after them is simplex again.
    size_t backs = 0;
    for (const SimPage &page : printed) {
        bool first = (page.duplexFirst & 0x80) != 0;
        sides.push_back(first ? "back" : backs ? "front" : "simplex");
        if (first)
            backs++;
        else if (backs)
            backs--;
    }
    return sides;
}

namespace {

// Whether each job of the stream, in order, is bound on its short edge: the
// last BINDING its PJL sets before it enters its language.
std::vector<bool> ShortEdgeJobs(const std::string &stream)
{
    const std::string kBinding = "@PJL SET BINDING=", kEnter = "@PJL ENTER LANGUAGE";
    std::vector<bool> jobs;
    bool shortEdge = false;
    for (size_t at = stream.find("@PJL "); at != std::string::npos; at = stream.find("@PJL ", at + 1)) {
        if (stream.compare(at, kBinding.size(), kBinding) == 0)
            shortEdge = stream.compare(at + kBinding.size(), 9, "SHORTEDGE") == 0;
        else if (stream.compare(at, kEnter.size(), kEnter) == 0) {
            // One entry for each language entered, so the index follows the job order; the reset
            // below gives the next job the long-edge default.
            jobs.push_back(shortEdge);
            shortEdge = false;
        }
    }
    return jobs;
}

} // namespace

std::vector<PgfTurn> pgf_Turns(const std::vector<SimPage> &printed, const std::vector<std::string> &sides,
                               const std::string &stream)
{
    std::vector<bool> shortEdge = ShortEdgeJobs(stream);
    std::vector<PgfTurn> turns;
    for (size_t i = 0; i < printed.size(); ++i) {
        const SimPage &page = printed[i];
        // Jobs count from 1, and 0 is taken as the first. A job past the end of the list takes the
        // last entry: with two entries, job 3 reads index 1.
        size_t job = page.job ? page.job - 1 : 0;
        bool bindShort = shortEdge.empty() ? false : shortEdge[job < shortEdge.size() ? job : shortEdge.size() - 1];
        bool back = i < sides.size() && sides[i] == "back";
        if (page.width <= page.height)
            turns.push_back(PGF_TURN_NONE);
        else
            turns.push_back(back && !bindShort ? PGF_TURN_RIGHT : PGF_TURN_LEFT);
    }
    return turns;
}

std::vector<BYTE> pgf_TurnBits(DWORD width, DWORD height, const std::vector<BYTE> &bits, PgfTurn turn)
{
    const size_t row = (width + 7) / 8;
    if (turn == PGF_TURN_NONE || bits.size() < row * height)
        return bits;
    // The turned page is height dots wide and width dots high.
    const size_t turnedRow = (height + 7) / 8;
    // Starts all white, so only black dots need setting and the padding bits stay 0.
    std::vector<BYTE> turned(turnedRow * width, 0);
    for (DWORD y = 0; y < height; ++y) {
        const BYTE *from = bits.data() + y * row;
        // Turned left, row y of the page becomes column y, read from the bottom;
        // turned right, column height - 1 - y, read from the top.
        const DWORD column = turn == PGF_TURN_LEFT ? y : height - 1 - y;
        const BYTE mask = (BYTE)(0x80 >> (column & 7));
        BYTE *to = turned.data() + column / 8;
        for (DWORD x = 0; x < width; ++x) {
            if (!(from[x >> 3] & (0x80 >> (x & 7))))
                continue;
            const DWORD line = turn == PGF_TURN_LEFT ? width - 1 - x : x;
            to[line * turnedRow] |= mask;
        }
    }
    return turned;
}

std::string pgf_PageName(size_t number, const SimPage &page, const std::string &side)
{
    char name[96];
    std::snprintf(name, sizeof(name), "page%04u-job%u-copy%u-%s-tray%u", (unsigned)number, (unsigned)page.job,
                  (unsigned)page.copy, side.c_str(), (unsigned)page.source);
    return name;
}

std::string pgf_PrintedLine(size_t number, const SimPage &page, const std::string &side, PgfTurn turn,
                            const std::string &name)
{
    const char *turned = turn == PGF_TURN_LEFT ? ", PNG turned left" : turn == PGF_TURN_RIGHT ? ", PNG turned right" : "";
    char line[260];
    std::snprintf(line, sizeof(line), "page %u: job %u, page %u, copy %u of %u, side %s, tray %u, %u x %u dots%s%s%s%s\n",
                  (unsigned)number, (unsigned)page.job, (unsigned)page.index + 1, (unsigned)page.copy,
                  (unsigned)page.copies, side.c_str(), (unsigned)page.source, (unsigned)page.width,
                  (unsigned)page.height, turned, name.empty() ? "" : " -> ", name.c_str(), name.empty() ? "" : ".pbm");
    return line;
}

std::string pgf_MessageLines(const std::string &replies)
{
    std::string text, line;
    // Ends one message: trailing spaces go, and a message left empty adds no line.
    auto end = [&]() {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (!line.empty())
            text += line + "\n";
        line.clear();
    };
    for (char c : replies) {
        // Unsigned, as a signed char from 0x80 up would be negative and pass for a control byte.
        unsigned char b = (unsigned char)c;
        if (c == '\f')
            end();
        else if (c == '\r' || c == '\n') {
            // A run of line breaks gives one space, and none at the start of a message.
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else if (b < 0x20 || b == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02X", (unsigned)b);
            line += hex;
        } else
            line += c;
    }
    // The last message may lack its form feed.
    end();
    return text;
}

std::string pgf_Pbm(DWORD width, DWORD height, const BYTE *bits, size_t stride)
{
    std::string pbm = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    // Only the row's own bytes are written, since PBM rows carry no stride padding: 4961 dots take
    // 621 bytes.
    size_t row = (width + 7) / 8;
    for (DWORD y = 0; y < height; ++y)
        pbm.append(reinterpret_cast<const char *>(bits + y * stride), row);
    return pbm;
}

BOOL pgf_WriteText(const std::string &path, const std::string &text)
{
    // Binary mode keeps Windows from expanding line feeds, which would corrupt a PBM.
    std::ofstream file(path, std::ios::binary);
    file.write(text.data(), (std::streamsize)text.size());
    file.close();
    // Tested after the close, so a failed open, write or final flush all count.
    return file ? TRUE : FALSE;
}

BOOL pgf_IsPageFile(const std::string &name)
{
    bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    bool pbm = name.size() > 4 && name.compare(name.size() - 4, 4, ".pbm") == 0;
    // The first non-digit at position 8 or later means at least four digits follow "page"; longer
    // numbers pass too.
    return name.size() >= 12 && name.compare(0, 4, "page") == 0 && (png || pbm) &&
           name.find_first_not_of("0123456789", 4) >= 8;
}
