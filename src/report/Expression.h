#pragma once

// Expressions inside layout texts: "Total: [SUM([lines."amount"])]" mixes literal text with
// bracketed expressions. An expression knows fields ([source."field"] or source."field"),
// numbers, 'strings', + - * /, comparisons (= <> < > <= >=), and/or/not, string joining with +,
// IIF(c, a, b), SUM/COUNT/AVG/MIN/MAX over a master band, [Page#], [TotalPages#], [Line#],
// [Date], [Time], and functions the caller registers (an amount in words, for instance).
// Parsing is separate from evaluation so a text is parsed once per preparation.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel::report {

using ReportFunction = std::function<QVariant(const QVariantList& args)>;

struct ExprNode;

// What an expression can ask of the report being prepared.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    // Value of a field of the source's current row; `ok` false when source or field is unknown.
    virtual QVariant field(const QString& source, const QString& field, bool* ok) = 0;
    // Page#, TotalPages#, Line#, Date, Time...; invalid when unknown.
    virtual QVariant variable(const QString& name) = 0;
    // A caller-registered function; `found` false when none has that name.
    virtual QVariant callFunction(const QString& name, const QVariantList& args, bool* found) = 0;
    // Aggregate of `arg` over the rows of a master band (empty band = the default band).
    // kind is "SUM", "COUNT", "AVG", "MIN" or "MAX"; arg may be null for COUNT.
    virtual QVariant aggregate(const QString& kind, const ExprNode* arg, const QString& band) = 0;
    virtual void warn(const QString& message) = 0;
};

// A parsed expression. Evaluation never throws: errors become null values plus a warning.
class Expression {
public:
    Expression();
    ~Expression();
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    static Expression parse(const QString& text);

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QVariant evaluate(EvalContext& ctx) const;
    // True when the expression needs the total page count (forces a second pass).
    bool usesTotalPages() const { return m_usesTotalPages; }
    // Every source."field" the expression reads, in order of appearance.
    QList<std::pair<QString, QString>> fieldReferences() const;

private:
    std::unique_ptr<ExprNode> m_root;
    QString m_error;
    bool m_usesTotalPages = false;
    friend QVariant evaluateNode(const ExprNode* node, EvalContext& ctx);
};

QVariant evaluateNode(const ExprNode* node, EvalContext& ctx);

// Literal text with [expression] parts; brackets nest ("[IIF([a."x"] > 0, 'y', 'n')]").
class TextTemplate {
public:
    static TextTemplate parse(const QString& text);

    bool hasExpressions() const;
    bool usesTotalPages() const;
    // Each expression's value is shown through `displayFormat`; null shows as empty text.
    QString render(EvalContext& ctx, const QString& displayFormat) const;
    // Value of a template that is a single expression (barcode values, pictures...).
    QVariant singleValue(EvalContext& ctx) const;
    QList<std::pair<QString, QString>> fieldReferences() const;
    // Messages for bracketed parts that cannot be read.
    QStringList errors() const;

private:
    struct Part {
        QString literal;
        std::shared_ptr<Expression> expr;
    };
    std::vector<Part> m_parts;
};

// Shows a value as text: numbers shortest (up to 15 significant digits), dates ISO, null empty.
QString valueToText(const QVariant& v);
// Numbers from numbers, or from text that is a plain decimal number; nullopt otherwise.
std::optional<double> toNumber(const QVariant& v);

} // namespace ostrel::report
