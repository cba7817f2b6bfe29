// The ink of a page in square cells of a few millimetres, measured from the
// page's top-left corner, to compare a printed page with a rendering made
// elsewhere at another resolution: a one-bit PBM page (the simulated
// printer's) and an 8-bit grey PNG (a reference rendering).
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace brtest {

struct InkCells {
    int columns = 0, rows = 0;
    std::vector<double> ink;    // per cell, 0 white to 1 black, row by row
    std::vector<double> count;  // dots per cell

    double At(int column, int row) const
    {
        return column < columns && row < rows ? ink[static_cast<size_t>(row) * columns + column] : 0.0;
    }
    // The page's ink in cell-areas (a black cell counts one).
    double Total() const
    {
        double sum = 0;
        for (double v : ink)
            sum += v;
        return sum;
    }
};

// Cells of cellMm for a page of width x height dots at dpi; ink(x, y) gives a dot's ink, 0 to 1.
template <typename Ink> InkCells MakeInkCells(int width, int height, double dpi, double cellMm, Ink ink)
{
    InkCells cells;
    double perCell = cellMm / 25.4 * dpi;  // dots a cell
    cells.columns = static_cast<int>(std::ceil(width / perCell));
    cells.rows = static_cast<int>(std::ceil(height / perCell));
    cells.ink.assign(static_cast<size_t>(cells.columns) * cells.rows, 0.0);
    cells.count.assign(cells.ink.size(), 0.0);
    for (int y = 0; y < height; ++y) {
        int row = std::min(cells.rows - 1, static_cast<int>((y + 0.5) / perCell));
        for (int x = 0; x < width; ++x) {
            size_t at = static_cast<size_t>(row) * cells.columns +
                        std::min(cells.columns - 1, static_cast<int>((x + 0.5) / perCell));
            cells.ink[at] += ink(x, y);
            cells.count[at] += 1;
        }
    }
    for (size_t i = 0; i < cells.ink.size(); ++i)
        if (cells.count[i] > 0)
            cells.ink[i] /= cells.count[i];
    return cells;
}

// A P4 PBM's bytes (1 black) into cells; false with the reason.
inline bool InkOfPbm(const std::string &bytes, double dpi, double cellMm, InkCells &cells, std::string &why)
{
    std::istringstream in(bytes);
    std::string magic;
    int width = 0, height = 0;
    in >> magic >> width >> height;
    in.get();
    size_t stride = (static_cast<size_t>(width) + 7) / 8, start = static_cast<size_t>(in.tellg());
    if (magic != "P4" || !in || width <= 0 || height <= 0 || bytes.size() < start + stride * height) {
        why = "not a whole P4 PBM page";
        return false;
    }
    const unsigned char *bits = reinterpret_cast<const unsigned char *>(bytes.data()) + start;
    cells = MakeInkCells(width, height, dpi, cellMm, [&](int x, int y) {
        return static_cast<double>((bits[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1);
    });
    return true;
}

// A PNG file (grey or colour, read through cairo) into cells, its light as ink; false with the reason.
inline bool InkOfPng(const std::string &path, double dpi, double cellMm, InkCells &cells, std::string &why)
{
    cairo_surface_t *png = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        why = path + ": " + cairo_status_to_string(cairo_surface_status(png));
        cairo_surface_destroy(png);
        return false;
    }
    cairo_surface_flush(png);
    const unsigned char *data = cairo_image_surface_get_data(png);
    int stride = cairo_image_surface_get_stride(png);
    cairo_format_t format = cairo_image_surface_get_format(png);
    cells = MakeInkCells(
        cairo_image_surface_get_width(png), cairo_image_surface_get_height(png), dpi, cellMm, [&](int x, int y) {
            const unsigned char *row = data + static_cast<size_t>(y) * stride;
            if (format == CAIRO_FORMAT_A8)
                return row[x] / 255.0;
            uint32_t v = reinterpret_cast<const uint32_t *>(row)[x];
            double grey = (30.0 * ((v >> 16) & 255) + 59.0 * ((v >> 8) & 255) + 11.0 * (v & 255)) / 100;
            return 1.0 - grey / 255.0;
        });
    cairo_surface_destroy(png);
    return true;
}

// How a page's cells compare with a reference's, over the reference's cells
// (a cell the page lacks is white) but those left out (skip, row by row, may
// be empty).
struct InkComparison {
    double worst = 0;  // the largest difference of one cell's ink
    int worstColumn = 0, worstRow = 0;
    int over = 0;          // cells that differ by more than the tolerance
    double pageTotal = 0;  // the page's ink over the reference's cells
    double referenceTotal = 0;

    double TotalRatio() const
    {
        return referenceTotal > 0 ? pageTotal / referenceTotal : 0;
    }
    std::string Describe() const
    {
        std::ostringstream s;
        s << "worst cell (" << worstColumn << ", " << worstRow << ") differs by " << worst << ", " << over
          << " cells over the tolerance, total ink " << pageTotal << " against " << referenceTotal;
        return s.str();
    }
};

inline InkComparison CompareInk(const InkCells &page, const InkCells &reference, double tolerance,
                                const std::vector<bool> &skip = {})
{
    InkComparison c;
    for (int row = 0; row < reference.rows; ++row)
        for (int column = 0; column < reference.columns; ++column) {
            size_t at = static_cast<size_t>(row) * reference.columns + column;
            if (at < skip.size() && skip[at])
                continue;
            double a = page.At(column, row), b = reference.At(column, row);
            double d = std::fabs(a - b);
            c.pageTotal += a;
            c.referenceTotal += b;
            if (d > tolerance)
                ++c.over;
            if (d > c.worst) {
                c.worst = d;
                c.worstColumn = column;
                c.worstRow = row;
            }
        }
    return c;
}

}  // namespace brtest
