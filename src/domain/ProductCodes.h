#pragma once
#include "domain/InputCodes.h"

#include <QList>
#include <QVariantMap>
#include <functional>

namespace ostrel {

class Database;

// The products' 拼音码 and 五笔码, made from their names where nobody typed them: for a
// product being added (by hand, by an import, by a saved document that names a new
// code) and for every product that lacks them.
class ProductCodes {
public:
    explicit ProductCodes(Database& db, const InputCodes& codes = InputCodes::installed());

    static const QString& pinyinField();
    static const QString& wubiField();

    // A product about to be added (field → value): an empty or missing code is made
    // from its 名称; a code it has stays.
    static void complete(QVariantMap& product, const InputCodes& codes = InputCodes::installed());

    // Fills the empty codes of every product that lacks one (and has a name to make it
    // from), in steps that each commit; `progress(done, total)` follows the work and may return false to stop after the
    // step under way. Codes already there are never changed. Returns how many products
    // were given a code.
    int fillMissing(const std::function<bool(int done, int total)>& progress = {});

private:
    // The condition of a product whose name can give a code it lacks.
    QString lacking() const;
    struct Made {
        QVariant key;
        QString pinyin;
        QString wubi;
    };
    static constexpr int rowsPerWrite = 200;
    void write(const QList<Made>& batch) const;

    Database& m_db;
    const InputCodes& m_codes;
};

} // namespace ostrel
