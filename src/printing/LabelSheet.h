#pragma once

#include "printing/ProgramLayouts.h"

#include <QString>
#include <QVariantMap>

namespace ostrel {

namespace report {
class Report;
}

// A sheet of barcode labels for one product. The sheet is the layout file "sptm" of the
// program folder with 60 label cells; cell k is made of the objects barcode<k>, sj<k>, je<k>,
// y<k> and mc<k>, and reads the product through the data source tmbdst. The program decides
// only how many cells print: cells past the count are hidden.
class LabelSheet {
public:
    static constexpr int CellCount = 60;
    static QString sourceName() { return QStringLiteral("tmbdst"); }
    static QStringList cellObjects(int cell); // barcode<k>, sj<k>, je<k>, y<k>, mc<k>

    static QString countMissingMessage() { return QStringLiteral("请先输入打印条码数量!"); }
    static QString countInvalidMessage() { return QStringLiteral("打印条码数量请输入 0 或正整数（每页最多 60 个）!"); }
    static QString noProductMessage() { return QStringLiteral("请先选择要打印的商品!"); }

    // The count box: whole numbers of 0 or more (full-width digits too); 60 and above print
    // every cell. An empty box, a negative or a fractional number, or other text is refused.
    struct Count {
        bool ok = false;
        int cells = 0;   // 0..60 when ok
        QString message; // why it was refused
    };
    static Count parseCount(const QString& text);

    explicit LabelSheet(ProgramLayouts layouts) : m_layouts(std::move(layouts)) {}
    const ProgramLayouts& layouts() const { return m_layouts; }
    QString filePath() const { return m_layouts.filePath(ProgramLayouts::labelSheet()); }

    // Loads the label layout into the report (cleared first) with the product bound as tmbdst.
    // False with a message naming the file when it cannot be read.
    bool load(report::Report& report, const QVariantMap& product, QString* error = nullptr) const;
    // load() and then hides the objects of the cells after the first `cells` (each when present).
    bool prepare(report::Report& report, const QVariantMap& product, int cells, QString* error = nullptr) const;
    // Hides the objects of cells `cells`+1 .. 60 that the loaded layout has.
    static void hideCellsAfter(report::Report& report, int cells);

    // The designer's save: the layout written back to the file.
    bool save(const QByteArray& json, QString* error = nullptr) const;

private:
    ProgramLayouts m_layouts;
};

} // namespace ostrel
