/*
 * Reads expressions and texts with bracketed expressions, and evaluates them against an
 * EvalContext. Parser turns the text into a tree of ExprNode, Expression owns that tree or an
 * error, and evaluateNode walks it, asking the context for fields, variables, aggregates and
 * functions. TextTemplate splits a text into literal and expression parts once, so it can be
 * rendered repeatedly without parsing again. Syntax errors are found at parse time and kept as
 * text, while problems with values become warnings on the context and a null result.
 */
#include "report/Expression.h"

#include "core/NumberText.h"
#include "report/DisplayFormat.h"
#include "report/Layout.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace ostrel::report {

// One node of the parsed tree. Which members count depends on op: value for literals, a and b for
// names, kids for operands and arguments in source order. Each node owns its kids, so dropping the
// root frees the whole tree.
struct ExprNode {
    enum class Op {
        Literal,
        Field,
        Variable,
        Call,
        Aggregate,
        Neg,
        Not,
        Add,
        Sub,
        Mul,
        Div,
        Eq,
        Ne,
        Lt,
        Gt,
        Le,
        Ge,
        And,
        Or,
    };
    Op op = Op::Literal;
    QVariant value;
    QString a; // field: source; variable/call/aggregate: name
    QString b; // field: field name; aggregate: band name
    std::vector<std::unique_ptr<ExprNode>> kids;
};

namespace {

using Node = std::unique_ptr<ExprNode>;

Node makeNode(ExprNode::Op op)
{
    auto n = std::make_unique<ExprNode>();
    n->op = op;
    return n;
}

Node binary(ExprNode::Op op, Node l, Node r)
{
    auto n = makeNode(op);
    n->kids.push_back(std::move(l));
    n->kids.push_back(std::move(r));
    return n;
}

bool isAggregateName(const QString& upper)
{
    return upper == u"SUM" || upper == u"COUNT" || upper == u"AVG" || upper == u"MIN" || upper == u"MAX";
}

// Thrown from any depth of the parser and caught in Expression::parse, so it does not reach
// callers.
struct ParseError {
    QString message;
};

// A recursive descent parser with one method per precedence level, each calling the next tighter
// one: or, and, not, comparison, sum, product, sign, primary. "1 + 2 * 3 = 7 and not x" therefore
// becomes and(eq(add(1, mul(2, 3)), 7), not(x)).
class Parser {
public:
    explicit Parser(const QString& text) : s(text) {}

    Node parseAll()
    {
        Node n = parseOr();
        skipSpace();
        // The grammar stops at the first thing it cannot use, so leftovers must be refused here.
        // "1 2" reports unexpected "2" at 3, counting from 1.
        if (pos < s.size())
            throw ParseError{QStringLiteral("unexpected \"%1\" at %2").arg(s.mid(pos, 10)).arg(pos + 1)};
        return n;
    }

    bool usesTotalPages = false;

private:
    // A reference, so the text must outlive the parser.
    const QString& s;
    qsizetype pos = 0;

    void skipSpace()
    {
        while (pos < s.size() && s.at(pos).isSpace())
            ++pos;
    }
    // Skips blanks even when the token does not match, so pos may move on a failed test. Code that
    // needs a character to follow directly looks at s.at(pos) instead.
    bool peek(QStringView t)
    {
        skipSpace();
        return QStringView(s).mid(pos).startsWith(t);
    }
    bool take(QStringView t)
    {
        if (!peek(t))
            return false;
        pos += t.size();
        return true;
    }
    bool isIdentStart(QChar c) const { return c.isLetter() || c == u'_'; }
    bool isIdentChar(QChar c) const { return c.isLetterOrNumber() || c == u'_'; }
    bool takeKeyword(const char* kw)
    {
        skipSpace();
        const QString k = QLatin1String(kw);
        if (s.mid(pos, k.size()).compare(k, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = pos + k.size();
        // A keyword must end here, or a name such as "order" would be read as "or" followed by
        // "der".
        if (end < s.size() && isIdentChar(s.at(end)))
            return false;
        pos = end;
        return true;
    }
    void expect(QStringView t)
    {
        if (!take(t))
            throw ParseError{QStringLiteral("\"%1\" expected at %2").arg(t.toString()).arg(pos + 1)};
    }

    Node parseOr()
    {
        Node l = parseAnd();
        while (takeKeyword("or"))
            l = chain(ExprNode::Op::Or, std::move(l), parseAnd());
        return l;
    }
    Node parseAnd()
    {
        Node l = parseNot();
        while (takeKeyword("and"))
            l = chain(ExprNode::Op::And, std::move(l), parseNot());
        return l;
    }
    // not binds looser than a comparison: "not a = b" means not (a = b).
    Node parseNot()
    {
        DepthGuard guard(depth);
        if (takeKeyword("not")) {
            auto n = makeNode(ExprNode::Op::Not);
            n->kids.push_back(parseNot());
            return n;
        }
        return parseCompare();
    }
    Node parseCompare()
    {
        Node l = parseAdd();
        // Tried in this order, so the two-character tokens must stay ahead of "<", ">" and "=";
        // otherwise "<=" would be read as "<" and the "=" would fail as an operand.
        struct {
            const char16_t* tok;
            ExprNode::Op op;
        } ops[] = {
            {u"<>", ExprNode::Op::Ne}, {u"!=", ExprNode::Op::Ne}, {u"<=", ExprNode::Op::Le}, {u">=", ExprNode::Op::Ge},
            {u"==", ExprNode::Op::Eq}, {u"=", ExprNode::Op::Eq},  {u"<", ExprNode::Op::Lt},  {u">", ExprNode::Op::Gt},
        };
        for (const auto& o : ops) {
            // At most one comparison per level. In "a < b < c" the second "<" is left over and
            // ends as a syntax error; brackets are needed to compare a result again.
            if (take(QStringView(o.tok)))
                return binary(o.op, std::move(l), parseAdd());
        }
        return l;
    }
    Node parseAdd()
    {
        Node l = parseMul();
        // Looping instead of recursing makes the operators group to the left: 10 - 4 - 3 is (10 -
        // 4) - 3 = 3. The typographic minus is accepted as well.
        for (;;) {
            if (take(u"+"))
                l = chain(ExprNode::Op::Add, std::move(l), parseMul());
            else if (take(u"-") || take(u"−"))
                l = chain(ExprNode::Op::Sub, std::move(l), parseMul());
            else
                return l;
        }
    }
    Node parseMul()
    {
        Node l = parseUnary();
        for (;;) {
            if (take(u"*") || take(u"×"))
                l = chain(ExprNode::Op::Mul, std::move(l), parseUnary());
            else if (take(u"/") || take(u"÷"))
                l = chain(ExprNode::Op::Div, std::move(l), parseUnary());
            else
                return l;
        }
    }
    // A sign binds tighter than * and /, so "-2 * 3" is (-2) * 3. A plus sign leaves no node
    // behind, which means it does not check that its operand is a number.
    Node parseUnary()
    {
        DepthGuard guard(depth);
        if (take(u"-") || take(u"−")) {
            auto n = makeNode(ExprNode::Op::Neg);
            n->kids.push_back(parseUnary());
            return n;
        }
        if (take(u"+"))
            return parseUnary();
        return parsePrimary();
    }

    QString parseQuoted(QChar quote)
    {
        // pos is at the opening quote; a doubled quote stands for one.
        ++pos;
        QString out;
        while (pos < s.size()) {
            const QChar c = s.at(pos++);
            // Only the quote character that opened the text can close it, so the other kind needs
            // no doubling. 'it''s' yields it's.
            if (c == quote) {
                if (pos < s.size() && s.at(pos) == quote) {
                    out += quote;
                    ++pos;
                    continue;
                }
                return out;
            }
            out += c;
        }
        throw ParseError{QStringLiteral("unclosed quote")};
    }

    // Letters are Unicode letters, so Chinese names work without quotes. Names with spaces or
    // punctuation need the quoted form, which is available after a dot.
    QString parseIdent()
    {
        skipSpace();
        if (pos >= s.size() || !isIdentStart(s.at(pos)))
            throw ParseError{QStringLiteral("name expected at %1").arg(pos + 1)};
        const qsizetype start = pos;
        while (pos < s.size() && isIdentChar(s.at(pos)))
            ++pos;
        return s.mid(start, pos - start);
    }

    // Nesting is bounded so a runaway layout text cannot exhaust the stack.
    struct DepthGuard {
        explicit DepthGuard(int& d) : depth(d)
        {
            // parseNot, parseUnary and parsePrimary each hold a guard, so one pair of brackets
            // costs three levels: 65 nested pairs use 198 and pass, 66 would need 201. If this
            // throws, the destructor does not run and the count stays raised, which does not
            // matter because parsing ends there.
            if (++depth > 200)
                throw ParseError{QStringLiteral("expression nested too deeply")};
        }
        ~DepthGuard() { --depth; }
        int& depth;
    };
    int depth = 0;
    int links = 0;

    // Long operator chains build deep trees too (evaluated recursively): bound them as well.
    Node chain(ExprNode::Op op, Node l, Node r)
    {
        // links counts operators over the whole expression and is not reset between brackets or
        // arguments, so the limit covers their total.
        if (++links > 2000)
            throw ParseError{QStringLiteral("expression too long")};
        return binary(op, std::move(l), std::move(r));
    }

    Node parsePrimary()
    {
        DepthGuard guard(depth);
        skipSpace();
        if (pos >= s.size())
            throw ParseError{QStringLiteral("unexpected end")};
        const QChar c = s.at(pos);
        // No sign or exponent is read here. "1.2.3" is collected whole and refused as a bad
        // number, while "1e5" stops after the 1 and fails on the leftover "e5".
        if (c.isDigit() || (c == u'.' && pos + 1 < s.size() && s.at(pos + 1).isDigit())) {
            const qsizetype start = pos;
            while (pos < s.size() && (s.at(pos).isDigit() || s.at(pos) == u'.'))
                ++pos;
            bool ok = false;
            const double v = s.mid(start, pos - start).toDouble(&ok);
            if (!ok)
                throw ParseError{QStringLiteral("bad number \"%1\"").arg(s.mid(start, pos - start))};
            auto n = makeNode(ExprNode::Op::Literal);
            n->value = v;
            return n;
        }
        if (c == u'\'' || c == u'"') {
            auto n = makeNode(ExprNode::Op::Literal);
            n->value = parseQuoted(c);
            return n;
        }
        if (take(u"(")) {
            Node inner = parseOr();
            expect(u")");
            return inner;
        }
        // Square brackets inside an expression only group, like round ones.
        if (take(u"[")) {
            Node inner = parseOr();
            expect(u"]");
            return inner;
        }
        const QString name = parseIdent();
        // "#" and "." must follow the name without a blank; a function's "(" may have blanks
        // before it. The order of these tests decides what a name is, and a bare variable is what
        // remains at the end.
        if (pos < s.size() && s.at(pos) == u'#') {
            ++pos;
            auto n = makeNode(ExprNode::Op::Variable);
            // The "#" stays part of the name, so the context sees "Page#" and "Page" as different
            // variables.
            n->a = name + u'#';
            if (asciiLower(n->a) == u"totalpages#")
                usesTotalPages = true;
            return n;
        }
        if (pos < s.size() && s.at(pos) == u'.') {
            ++pos;
            auto n = makeNode(ExprNode::Op::Field);
            n->a = name;
            if (pos < s.size() && s.at(pos) == u'"')
                n->b = parseQuoted(u'"');
            else
                n->b = parseIdent();
            return n;
        }
        if (take(u"(")) {
            const QString upper = name.toUpper();
            std::vector<Node> args;
            if (!take(u")")) {
                do {
                    args.push_back(parseOr());
                } while (take(u","));
                expect(u")");
            }
            if (isAggregateName(upper)) {
                auto n = makeNode(ExprNode::Op::Aggregate);
                n->a = upper;
                // The last argument names the band when it is a bare name: SUM(x, Lines), COUNT(Lines).
                if (!args.empty() && args.back()->op == ExprNode::Op::Variable && !args.back()->a.endsWith(u'#')
                    && (upper == u"COUNT" || args.size() == 2)) {
                    n->b = args.back()->a;
                    args.pop_back();
                }
                if (args.size() > 1 || (upper != u"COUNT" && args.empty()))
                    throw ParseError{QStringLiteral("%1 takes a value and optionally a band").arg(upper)};
                for (auto& a : args)
                    n->kids.push_back(std::move(a));
                return n;
            }
            auto n = makeNode(ExprNode::Op::Call);
            n->a = name;
            n->kids = std::move(args);
            return n;
        }
        // Tested after the "#", "." and "(" forms, so a source or function may still be called
        // true or false.
        if (name.compare(u"true", Qt::CaseInsensitive) == 0 || name.compare(u"false", Qt::CaseInsensitive) == 0) {
            auto n = makeNode(ExprNode::Op::Literal);
            n->value = name.compare(u"true", Qt::CaseInsensitive) == 0;
            return n;
        }
        auto n = makeNode(ExprNode::Op::Variable);
        n->a = name;
        return n;
    }
};

bool isNumberType(const QVariant& v)
{
    return isNumberValue(v);
}

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Null, zero, blank text, "0" and "false" count as false. Other text is true, including "0.0",
// because text is not converted to a number here.
bool truthy(const QVariant& v)
{
    if (isNull(v))
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumberType(v))
        return v.toDouble() != 0.0;
    const QString s = v.toString().trimmed();
    return !s.isEmpty() && s != u"0" && s.compare(u"false", Qt::CaseInsensitive) != 0;
}

// Returns a negative, zero or positive result. Numbers are compared as such if one side is of a
// number type, or exactly one side is null, and the other side can be read as a number. So 10 >
// "9" holds, but "10" and "9" are both text and "10" sorts first. Null equals 0 and also equals
// empty text.
int compareValues(const QVariant& l, const QVariant& r)
{
    const auto ln = toNumber(l), rn = toNumber(r);
    const bool numeric =
        (isNumberType(l) || isNumberType(r) || (isNull(l) != isNull(r))) && (ln || isNull(l)) && (rn || isNull(r));
    if (numeric) {
        const double a = ln.value_or(0), b = rn.value_or(0);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (l.typeId() == QMetaType::QDate && r.typeId() == QMetaType::QDate)
        return l.toDate() < r.toDate() ? -1 : (l.toDate() > r.toDate() ? 1 : 0);
    // A date against a date-time lands here too; both turn into ISO text, which sorts in time
    // order.
    return QString::compare(valueToText(l), valueToText(r));
}

QVariant arithmetic(ExprNode::Op op, const QVariant& l, const QVariant& r, EvalContext& ctx)
{
    // Two nulls stay null so an empty row prints empty instead of 0. With one null, that side
    // counts as zero: 5 - null is 5.
    if (isNull(l) && isNull(r))
        return {};
    const auto a = isNull(l) ? std::optional<double>(0) : toNumber(l);
    const auto b = isNull(r) ? std::optional<double>(0) : toNumber(r);
    if (!a || !b) {
        ctx.warn(QStringLiteral("cannot calculate with \"%1\" and \"%2\"").arg(valueToText(l), valueToText(r)));
        return {};
    }
    switch (op) {
    case ExprNode::Op::Add:
        return *a + *b;
    case ExprNode::Op::Sub:
        return *a - *b;
    case ExprNode::Op::Mul:
        return *a * *b;
    case ExprNode::Op::Div:
        if (*b == 0.0)
            return {}; // shown empty, like a missing value
        return *a / *b;
    default:
        return {};
    }
}

} // namespace

// Leaves, calls and the logical operators return from the first switch, because they choose for
// themselves what to evaluate. The remaining binary operators fall through to the part that
// evaluates both sides first. n must not be null.
QVariant evaluateNode(const ExprNode* n, EvalContext& ctx)
{
    using Op = ExprNode::Op;
    switch (n->op) {
    case Op::Literal:
        return n->value;
    case Op::Field: {
        bool ok = true;
        QVariant v = ctx.field(n->a, n->b, &ok);
        return ok ? v : QVariant();
    }
    case Op::Variable:
        return ctx.variable(n->a);
    case Op::Aggregate:
        // The argument is passed as a tree, not as a value, so the context can evaluate it for
        // each row it covers. It is null for COUNT without a value.
        return ctx.aggregate(n->a, n->kids.empty() ? nullptr : n->kids.front().get(), n->b);
    case Op::Call: {
        const QString upper = n->a.toUpper();
        bool found = false;
        QVariantList args;
        if (upper == u"IIF") {
            // Only the chosen branch is evaluated, so IIF(x <> 0, y / x, 0) is safe.
            if (n->kids.size() != 3) {
                ctx.warn(QStringLiteral("IIF needs three arguments"));
                return {};
            }
            return truthy(evaluateNode(n->kids[0].get(), ctx)) ? evaluateNode(n->kids[1].get(), ctx)
                                                               : evaluateNode(n->kids[2].get(), ctx);
        }
        for (const auto& k : n->kids)
            args.append(evaluateNode(k.get(), ctx));
        // The context is asked before the built-in functions, so it can replace one such as ROUND.
        // IIF is handled earlier and cannot be replaced.
        QVariant v = ctx.callFunction(n->a, args, &found);
        if (found)
            return v;
        if (upper == u"UPPERCASE" && args.size() == 1)
            return valueToText(args[0]).toUpper();
        if (upper == u"LOWERCASE" && args.size() == 1)
            return valueToText(args[0]).toLower();
        if (upper == u"TRIM" && args.size() == 1)
            return valueToText(args[0]).trimmed();
        if (upper == u"LENGTH" && args.size() == 1)
            return double(valueToText(args[0]).size());
        if (upper == u"ROUND" && (args.size() == 1 || args.size() == 2)) {
            const auto v0 = toNumber(args[0]);
            if (!v0)
                return {};
            const int d = args.size() == 2 ? int(toNumber(args[1]).value_or(0)) : 0;
            // Rounds through decimal text to get the same half-away-from-zero result as printed
            // figures: ROUND(2.675, 2) gives 2.68. A digit count that is no number counts as 0.
            return formatDecimal(*v0, d, false).toDouble();
        }
        // The format comes first, then the value: FORMATFLOAT('%2.2n', 1234.5) gives 1,234.50.
        if (upper == u"FORMATFLOAT" && args.size() == 2)
            return applyDisplayFormat(args[1], valueToText(args[0]));
        if (upper == u"DATETOSTR" && args.size() == 1)
            return applyDisplayFormat(args[0], QStringLiteral("yyyy-MM-dd"));
        ctx.warn(QStringLiteral("unknown function %1").arg(n->a));
        return {};
    }
    case Op::Neg: {
        const QVariant v = evaluateNode(n->kids[0].get(), ctx);
        if (isNull(v))
            return {};
        const auto d = toNumber(v);
        if (!d) {
            ctx.warn(QStringLiteral("cannot negate \"%1\"").arg(valueToText(v)));
            return {};
        }
        return -*d;
    }
    case Op::Not:
        return !truthy(evaluateNode(n->kids[0].get(), ctx));
    case Op::And:
        // The right side is skipped when the left already decides, so its warnings do not appear
        // either. The result is a Bool, not one of the operands.
        return truthy(evaluateNode(n->kids[0].get(), ctx)) && truthy(evaluateNode(n->kids[1].get(), ctx));
    case Op::Or:
        return truthy(evaluateNode(n->kids[0].get(), ctx)) || truthy(evaluateNode(n->kids[1].get(), ctx));
    default:
        break;
    }
    const QVariant l = evaluateNode(n->kids[0].get(), ctx);
    const QVariant r = evaluateNode(n->kids[1].get(), ctx);
    switch (n->op) {
    case Op::Add: {
        // Text joins; numbers add. A null side counts as empty text or as zero.
        const bool text = (!isNull(l) && !isNumberType(l) && l.typeId() != QMetaType::Bool)
                          || (!isNull(r) && !isNumberType(r) && r.typeId() != QMetaType::Bool);
        // Text that looks like a number still joins: '5' + 2 gives "52", while '5' - 2 goes
        // through arithmetic and gives 3. A date joins as text as well.
        if (text)
            return QVariant(valueToText(l) + valueToText(r));
        return arithmetic(Op::Add, l, r, ctx);
    }
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
        return arithmetic(n->op, l, r, ctx);
    case Op::Eq:
        return compareValues(l, r) == 0;
    case Op::Ne:
        return compareValues(l, r) != 0;
    case Op::Lt:
        return compareValues(l, r) < 0;
    case Op::Gt:
        return compareValues(l, r) > 0;
    case Op::Le:
        return compareValues(l, r) <= 0;
    case Op::Ge:
        return compareValues(l, r) >= 0;
    default:
        return {};
    }
}

// Defaulted here, after ExprNode is defined, because destroying the tree needs the complete type.
Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

Expression Expression::parse(const QString& text)
{
    Expression e;
    Parser p(text);
    try {
        e.m_root = p.parseAll();
        e.m_usesTotalPages = p.usesTotalPages;
    } catch (const ParseError& err) {
        // A failed parse leaves no tree, which evaluate() answers with null and fieldReferences()
        // with an empty list.
        e.m_root.reset();
        e.m_error = err.message.isEmpty() ? QStringLiteral("cannot read") : err.message;
    }
    return e;
}

QVariant Expression::evaluate(EvalContext& ctx) const
{
    if (!m_root)
        return {};
    return evaluateNode(m_root.get(), ctx);
}

namespace {

// Lists a node before its kids, left to right, and keeps duplicates. It looks at the tree only, so
// fields in both branches of IIF and inside aggregates are included.
void collectFields(const ExprNode* n, QList<std::pair<QString, QString>>& out)
{
    if (!n)
        return;
    if (n->op == ExprNode::Op::Field)
        out.append({n->a, n->b});
    for (const auto& k : n->kids)
        collectFields(k.get(), out);
}

} // namespace

QList<std::pair<QString, QString>> Expression::fieldReferences() const
{
    QList<std::pair<QString, QString>> out;
    collectFields(m_root.get(), out);
    return out;
}

QList<std::pair<QString, QString>> TextTemplate::fieldReferences() const
{
    QList<std::pair<QString, QString>> out;
    for (const auto& p : m_parts)
        if (p.expr)
            out += p.expr->fieldReferences();
    return out;
}

QStringList TextTemplate::errors() const
{
    QStringList out;
    // For a broken part, literal holds the source text with its brackets, so the message shows
    // what was typed.
    for (const auto& p : m_parts)
        if (p.expr && !p.expr->isValid())
            out.append(QStringLiteral("%1: %2").arg(p.literal, p.expr->error()));
    return out;
}

namespace {

// Index of the bracket closing the one at `open`, skipping quoted text and nested brackets.
qsizetype matchingBracket(const QString& s, qsizetype open)
{
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // Brackets inside quotes do not count. A doubled quote closes and reopens at once, so it
        // needs no special case. An unclosed quote runs to the end and gives -1.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'[')
            ++depth;
        else if (c == u']' && --depth == 0)
            return i;
    }
    return -1;
}

} // namespace

TextTemplate TextTemplate::parse(const QString& text)
{
    TextTemplate t;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) == u'[') {
            const qsizetype close = matchingBracket(text, i);
            // Rules out both -1 and an empty "[]", which then stay in the text as ordinary
            // characters. "No. [n] of [x" becomes the literal "No. ", the expression n and the
            // literal " of [x".
            if (close > i + 1) {
                if (!literal.isEmpty()) {
                    t.m_parts.push_back({literal, nullptr});
                    literal.clear();
                }
                const QString inner = text.mid(i + 1, close - i - 1);
                // An Expression can be moved but not copied; sharing it lets the parts be copied.
                auto e = std::make_shared<Expression>(Expression::parse(inner));
                if (e->isValid())
                    t.m_parts.push_back({QString(), e});
                else
                    t.m_parts.push_back({text.mid(i, close - i + 1), e}); // shown as written
                i = close + 1;
                continue;
            }
        }
        literal += text.at(i++);
    }
    if (!literal.isEmpty())
        t.m_parts.push_back({literal, nullptr});
    return t;
}

bool TextTemplate::hasExpressions() const
{
    for (const auto& p : m_parts)
        if (p.expr)
            return true;
    return false;
}

// The answer comes from parsing alone, so it is known before anything is rendered.
bool TextTemplate::usesTotalPages() const
{
    for (const auto& p : m_parts)
        if (p.expr && p.expr->usesTotalPages())
            return true;
    return false;
}

QString TextTemplate::render(EvalContext& ctx, const QString& displayFormat) const
{
    QString out;
    for (const auto& p : m_parts) {
        if (!p.expr) {
            out += p.literal;
        } else if (!p.expr->isValid()) {
            ctx.warn(QStringLiteral("cannot read expression %1: %2").arg(p.literal, p.expr->error()));
            out += p.literal;
        } else {
            // The format applies to each expression by itself and leaves the literal text between
            // them alone.
            out += applyDisplayFormat(p.expr->evaluate(ctx), displayFormat);
        }
    }
    return out;
}

QVariant TextTemplate::singleValue(EvalContext& ctx) const
{
    // A text that is exactly one expression keeps its type, so a number stays a number. Even one
    // blank beside the brackets makes a second part, and the result becomes text.
    if (m_parts.size() == 1 && m_parts.front().expr && m_parts.front().expr->isValid())
        return m_parts.front().expr->evaluate(ctx);
    return render(ctx, QString());
}

std::optional<double> toNumber(const QVariant& v)
{
    if (isNull(v))
        return std::nullopt;
    if (isNumberType(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        // Only plain decimals pass: "1,234", "1e5" and empty text give no number.
        static const QRegularExpression plain(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
        const QString s = v.toString();
        if (!plain.match(s).hasMatch())
            return std::nullopt;
        return s.trimmed().toDouble();
    }
    return std::nullopt;
}

QString valueToText(const QVariant& v)
{
    if (isNull(v))
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Plain decimals, never "1e-07": printed figures are read by people.
        return plainNumber(v.toDouble(), 15);
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Midnight is taken to mean a date without a time, so the time is left out.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(Qt::ISODate);
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return v.toString();
    }
}

} // namespace ostrel::report
