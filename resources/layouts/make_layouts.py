#!/usr/bin/env python3
"""Writes the default layouts a new data file starts with (besides general.json, which is the
style reference and is read here for the general-family variants).

Run from this folder after changing a layout here:  python3 make_layouts.py
It also writes the purchase and returns statements the program keeps as files in its own folder
(src/printing/program-layouts: built into the program and written out where a file is missing).
The JSON files are what the program stores; once a user edits one in the designer, the stored
row is theirs and this script is no longer involved.

A data file keeps the layout it was given. When a layout here changes, copy the version that
was shipped before into superseded/ (name_N.json) and list it in the program's renewal step:
rows still equal to a shipped version are renewed, rows a user edited are not.
"""
import copy
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = "Noto Sans CJK SC"
# Width of one digit box of an amount column (nine boxes, 百 down to 分), and the size of
# the digits the program writes into them: the amount object spans the boxes with one
# character per box, so each digit stands centred in its own box.
DIGIT_CELL = 0.509 * 14 * 25.4 / 72
DIGIT_PT = 10
RED = "#c00000"
GREY = "#404040"
FORM_COLOUR = "#b03030"   # captions and rules of a pre-printed form (preview only)


def frame(left=True, top=True, right=True, bottom=True, width=0.2, color="#000000"):
    return {"left": left, "top": top, "right": right, "bottom": bottom, "width": width, "color": color}


def text(name, x, y, w, h, t="", size=9, bold=False, align="left", valign="center", box=False,
         printable=True, color=None, family=FONT, wrap=False, fmt=None, frame_color="#000000", cells=0):
    o = {"name": name, "type": "text", "x": round(x, 2), "y": round(y, 2), "width": round(w, 2),
         "height": round(h, 2), "text": t, "font": {"family": family, "size": size, "bold": bold},
         "hAlign": align, "vAlign": valign}
    if box:
        o["frame"] = box if isinstance(box, dict) else frame(color=frame_color)
    if color:
        o["color"] = color
    if wrap:
        o["wordWrap"] = True
    if cells:
        o["cells"] = cells
    if fmt:
        o["format"] = fmt
    if not printable:
        o["printable"] = False
    return o


def line(name, x, y, w, h, width=0.2, printable=True, color=None):
    o = {"name": name, "type": "line", "x": round(x, 2), "y": round(y, 2), "width": round(w, 2),
         "height": round(h, 2), "lineWidth": width}
    if color:
        o["color"] = color
    if not printable:
        o["printable"] = False
    return o


def rect(name, x, y, w, h, width=0.2, printable=True, color=None):
    o = {"name": name, "type": "rectangle", "x": round(x, 2), "y": round(y, 2), "width": round(w, 2),
         "height": round(h, 2), "lineWidth": width}
    if color:
        o["color"] = color
    if not printable:
        o["printable"] = False
    return o


def layout(name, bands, width=241, height=140, margins=(8, 6, 8, 5)):
    return {"format": "ostrel-report", "version": 1, "name": name,
            "page": {"width": width, "height": height, "orientation": "portrait",
                     "margins": {"left": margins[0], "top": margins[1], "right": margins[2],
                                 "bottom": margins[3]},
                     "copies": 1, "printer": ""},
            "bands": bands}


def write(filename, data):
    with open(os.path.join(HERE, filename), "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")


class Names:
    """Unique names for captions and rules that the program never fills."""

    def __init__(self):
        self.n = 0

    def __call__(self, prefix):
        self.n += 1
        return "%s%d" % (prefix, self.n)


# ---------------------------------------------------------------------------------------------
# Fixed-row forms. Row i of column c is the object c + i; the program writes them.

def digit_cells(objs, nm, x, y, h, count, printable, color, captions=None, row_line=True):
    """Frames of `count` digit boxes starting at x; captions above when given."""
    for k in range(count):
        cx = x + k * DIGIT_CELL
        if captions:
            objs.append(text(nm("wt"), cx, y - 4, DIGIT_CELL, 4, captions[k], size=5.5, align="center",
                             box=True, printable=printable, color=color, frame_color=color))
        if k > 0:
            objs.append(line(nm("wx"), cx, y, 0, h, width=0.1, printable=printable, color=color))


def fixed_rows(objs, nm, columns, x0, y0, row_h, rows, printable, color, header_h=8, je_cells=False):
    """Column captions, row frames and the named row objects.
    columns: list of (prefix, caption, width, align)."""
    x = x0
    digit_caps = ["百", "十", "万", "千", "百", "十", "元", "角", "分"]
    for prefix, caption, w, align in columns:
        if prefix == "je" and je_cells:
            objs.append(text(nm("bt"), x, y0, w, header_h - 4, caption, size=8, bold=True, align="center",
                             box=True, printable=printable, color=color, frame_color=color))
            digit_cells(objs, nm, x, y0 + header_h, 0.01, 9, printable, color, digit_caps)
        else:
            objs.append(text(nm("bt"), x, y0, w, header_h, caption, size=9, bold=True, align="center",
                             box=True, printable=printable, color=color, frame_color=color))
        for i in range(1, rows + 1):
            y = y0 + header_h + (i - 1) * row_h
            if prefix == "je" and je_cells:
                objs.append(rect(nm("gk"), x, y, w, row_h, printable=printable, color=color))
                digit_cells(objs, nm, x, y, row_h, 9, printable, color)
                objs.append(text("je%d" % i, x, y, 9 * DIGIT_CELL, row_h, "", size=DIGIT_PT, align="right",
                                 cells=9))
            else:
                objs.append(rect(nm("gk"), x, y, w, row_h, printable=printable, color=color))
                size = 9
                objs.append(text("%s%d" % (prefix, i), x + 1, y, w - 2, row_h, "", size=size, align=align))
        x += w
    return x


def capital_boxes(objs, nm, x, y, h, printable, color):
    """m1…m8 with the place captions 拾 万 仟 佰 拾 元 角 分 after each box."""
    places = ["拾", "万", "仟", "佰", "拾", "元", "角", "分"]
    for k in range(8):
        objs.append(text("m%d" % (k + 1), x, y, 6, h, "", size=11, bold=True, align="center"))
        objs.append(text(nm("dw"), x + 6, y, 5, h, places[k], size=9, align="left",
                         printable=printable, color=color))
        x += 11
    return x


def sheet_marks(o, x, y, w, align="right"):
    """xy ("续页" on every sheet after the first) and ym (the sheet number), written by the program
    when a note takes more sheets than one; they print on plain and pre-printed paper alike."""
    o.append(text("xy", x, y, 14, 5.5, "", size=9, bold=True, color=RED))
    o.append(text("ym", x + 14, y, w - 14, 5.5, "", size=8.5, align=align))


def form_c(title, signer, second_signer):
    """Fixed-row form printed on plain paper: everything prints."""
    nm = Names()
    o = []
    W = 225
    o.append({"name": "gsbz", "type": "picture", "x": 0, "y": 0, "width": 22, "height": 16, "keepAspect": True})
    o.append(text("gsmc", 25, 0, 175, 8, size=16, bold=True, align="center"))
    o.append(text("gsdz", 25, 8, 175, 4.5, size=8.5, align="center"))
    o.append(text("dhcz", 25, 12.5, 175, 4.5, size=8.5, align="center"))
    o.append(text("wz", 25, 17, 175, 4, size=8, align="center", color=GREY))
    o.append(text(nm("bt"), 80, 21, 65, 7, title, size=15, bold=True, align="center"))
    sheet_marks(o, 176, 22, 49)
    o.append(line(nm("x"), 90, 28.2, 45, 0, width=0.4))
    o.append(line(nm("x"), 90, 29.0, 45, 0, width=0.2))
    y = 30.5
    o.append(text(nm("bt"), 0, y, 18, 5.5, "客户名称:"))
    o.append(text("kfmc", 18, y, 110, 5.5, bold=True))
    o.append(text(nm("bt"), 160, y, 15, 5.5, "日期:", align="right"))
    o.append(text("shrq", 176, y, 49, 5.5))
    y += 5.5
    o.append(text(nm("bt"), 0, y, 18, 5.5, "送货地址:"))
    o.append(text("shdz", 18, y, 110, 5.5))
    o.append(text(nm("bt"), 160, y, 15, 5.5, "订单号:", align="right"))
    o.append(text("ddno", 176, y, 49, 5.5))
    je_w = 9 * DIGIT_CELL
    cols = [("d", "商品编号", 30, "left"), ("p", "品名规格", 0, "left"), ("g", "规格 / 备注", 36, "left"),
            ("w", "单位", 14, "center"), ("s", "数量", 20, "right"), ("j", "单价", 22, "right"),
            ("je", "金 额", je_w, "right")]
    fixed = sum(c[2] for c in cols)
    cols[1] = ("p", "品名规格", W - fixed, "left")
    top = y + 6.5
    fixed_rows(o, nm, cols, 0, top, 7, 6, True, "#000000", header_h=8, je_cells=True)
    y = top + 8 + 6 * 7
    o.append(rect(nm("gk"), 0, y, W, 8))
    o.append(text(nm("bt"), 1, y, 34, 8, "合计人民币(大写):", bold=True))
    capital_boxes(o, nm, 36, y, 8, True, "#000000")
    o.append(text("mxx", 170, y, 54, 8, "", size=11, bold=True, align="right"))
    y += 11
    o.append(text(nm("bt"), 0, y, 36, 5.5, signer))
    o.append(line(nm("x"), 36, y + 5, 60, 0))
    o.append(text(nm("bt"), 120, y, 16, 5.5, second_signer))
    o.append(line(nm("x"), 136, y + 5, 40, 0))
    o.append(text(nm("bt"), 0, y + 9, W, 4, "第一联 存根(白)    第二联 客户(红)    第三联 回单(黄)", size=7.5,
                  align="center", color=GREY))
    return [{"name": "Form", "type": "reportTitle", "height": y + 13, "objects": o}]


def form_a():
    """Pre-printed sales form: captions and rules are on the paper, shown in preview only."""
    nm = Names()
    P, C = False, FORM_COLOUR
    o = []
    W = 225
    o.append(text(nm("bt"), 60, 0, 105, 9, "销  售  单", size=18, bold=True, align="center", printable=P, color=C))
    sheet_marks(o, 170, 2, 55)
    o.append(line(nm("x"), 80, 9.5, 65, 0, width=0.4, printable=P, color=C))
    # Date parts: yy 年 mm 月 dd 日
    o.append(text(nm("bt"), 160, 11, 8, 6, "20", align="right", printable=P, color=C))
    o.append(text("yy", 168, 11, 8, 6, align="center", bold=True))
    o.append(text(nm("bt"), 176, 11, 5, 6, "年", printable=P, color=C))
    o.append(text("mm", 181, 11, 8, 6, align="center", bold=True))
    o.append(text(nm("bt"), 189, 11, 5, 6, "月", printable=P, color=C))
    o.append(text("dd", 194, 11, 8, 6, align="center", bold=True))
    o.append(text(nm("bt"), 202, 11, 5, 6, "日", printable=P, color=C))
    o.append(text(nm("bt"), 0, 18, 14, 6, "客户:", printable=P, color=C))
    o.append(text("kfmc", 14, 18, 96, 6, bold=True))
    o.append(line(nm("x"), 14, 23.5, 96, 0, printable=P, color=C))
    o.append(text(nm("bt"), 113, 18, 14, 6, "地址:", printable=P, color=C))
    o.append(text("shdz", 127, 18, 98, 6))
    o.append(line(nm("x"), 127, 23.5, 98, 0, printable=P, color=C))
    je_w = 9 * DIGIT_CELL
    cols = [("d", "订单号", 28, "left"), ("p", "品  名", 0, "left"), ("g", "规  格", 38, "left"),
            ("w", "单位", 14, "center"), ("s", "数量", 20, "right"), ("j", "单价", 22, "right"),
            ("je", "金 额", je_w, "right")]
    cols[1] = ("p", "品  名", W - sum(c[2] for c in cols), "left")
    top = 26
    fixed_rows(o, nm, cols, 0, top, 7, 6, P, C, header_h=8, je_cells=True)
    y = top + 8 + 6 * 7
    o.append(rect(nm("gk"), 0, y, W, 8, printable=P, color=C))
    o.append(text(nm("bt"), 1, y, 34, 8, "合计人民币(大写):", bold=True, printable=P, color=C))
    capital_boxes(o, nm, 36, y, 8, P, C)
    o.append(text("mxx", 170, y, 54, 8, "", size=11, bold=True, align="right"))
    y += 9.5
    # Terms of the sale: every box of the form is ticked by the program.
    def marks(x, y, caption, items):
        cw = 3.2 * len(caption) + 1
        o.append(text(nm("bt"), x, y, cw, 5.5, caption, size=8.5, printable=P, color=C))
        x += cw
        for label, name in items:
            lw = 3.1 * len(label) + 1.5
            o.append(text(nm("bt"), x, y, lw, 5.5, label, size=8.5, printable=P, color=C))
            x += lw
            o.append(rect(nm("gk"), x, y + 1, 3.5, 3.5, printable=P, color=C))
            o.append(text(name, x, y, 3.5, 5.5, "", size=9, bold=True, align="center"))
            x += 7
        return x

    marks(0, y, "付款方式:", [("现金", "xj"), ("月结", "yj"), ("支票", "zp")])
    marks(75, y, "币别:", [("人民币", "rmb"), ("港币", "gb"), ("美元", "my")])
    o.append(text(nm("bt"), 150, y, 16, 5.5, "付款期限:", size=8.5, printable=P, color=C))
    o.append(text("ts", 166, y, 9, 5.5, "", size=9, bold=True, align="center"))
    o.append(line(nm("x"), 166, y + 5, 9, 0, printable=P, color=C))
    o.append(text(nm("bt"), 176, y, 5, 5.5, "天", size=8.5, printable=P, color=C))
    y += 6
    marks(0, y, "发票:", [("不含税", "bhs"), ("普通发票", "ps"), ("增值税发票", "zzs")])
    o.append(text(nm("bt"), 150, y, 16, 5.5, "税率:", size=8.5, printable=P, color=C))
    o.append(text("sl", 166, y, 9, 5.5, "", size=9, bold=True, align="center"))
    o.append(line(nm("x"), 166, y + 5, 9, 0, printable=P, color=C))
    y += 7
    o.append(text(nm("bt"), 0, y, 12, 5.5, "备注:", printable=P, color=C))
    o.append(text("rem", 12, y, 213, 5.5))
    o.append(line(nm("x"), 12, y + 5, 213, 0, printable=P, color=C))
    y += 8
    for k, cap in enumerate(["制单:", "送货:", "客户签收(盖章):"]):
        o.append(text(nm("bt"), k * 75, y, 28, 5.5, cap, printable=P, color=C))
        o.append(line(nm("x"), k * 75 + 28, y + 5, 40, 0, printable=P, color=C))
    return [{"name": "Form", "type": "reportTitle", "height": y + 7, "objects": o}]


def form_b():
    """Pre-printed four-row form: captions and rules are on the paper, shown in preview only."""
    nm = Names()
    P, C = False, FORM_COLOUR
    o = []
    W = 225
    o.append(text(nm("bt"), 70, 0, 85, 8, "送  货  单", size=17, bold=True, align="center", printable=P, color=C))
    sheet_marks(o, 0, 1, 60, align="left")
    o.append(line(nm("x"), 85, 8.5, 55, 0, width=0.4, printable=P, color=C))
    o.append(text(nm("bt"), 165, 1, 12, 6, "No.", align="right", printable=P, color=C))
    o.append(text("shdno", 178, 1, 47, 6, size=11, bold=True, color=RED))
    head = [[("客户:", "kfmc", 88), ("联系人:", "lxr", 40), ("日期:", "shrq", 45)],
            [("地址:", "shdz", 88), ("电话:", "lxdh", 40), ("销售类型:", "xslx", 45)]]
    y = 11
    for row in head:
        x = 0
        for cap, name, w in row:
            cw = 3.4 * len(cap.rstrip(":")) + 3
            o.append(text(nm("bt"), x, y, cw, 6, cap, printable=P, color=C))
            o.append(text(name, x + cw, y, w, 6, bold=(name == "kfmc")))
            o.append(line(nm("x"), x + cw, y + 5.5, w, 0, printable=P, color=C))
            x += cw + w + 3
        y += 6.5
    cols = [("js", "件数", 16, "right"), ("p", "品  名", 0, "left"), ("g", "规  格", 40, "left"),
            ("w", "单位", 14, "center"), ("s", "数量", 20, "right"), ("j", "单价", 24, "right"),
            ("je", "金额", 30, "right")]
    cols[1] = ("p", "品  名", W - sum(c[2] for c in cols), "left")
    top = y + 1
    fixed_rows(o, nm, cols, 0, top, 7.5, 4, P, C, header_h=7)
    y = top + 7 + 4 * 7.5
    o.append(rect(nm("gk"), 0, y, W, 7.5, printable=P, color=C))
    o.append(text(nm("bt"), 1, y, 30, 7.5, "合计金额(大写):", bold=True, printable=P, color=C))
    o.append(text("dxje", 31, y, 120, 7.5, bold=True))
    o.append(text(nm("bt"), 155, y, 12, 7.5, "小写:", printable=P, color=C))
    o.append(text("mxx", 167, y, 57, 7.5, size=11, bold=True, align="right"))
    y += 9.5
    for k, (cap, name) in enumerate([("业务员:", "ywy"), ("开单:", "kdry"), ("客户签收:", None)]):
        x = k * 75
        o.append(text(nm("bt"), x, y, 18, 5.5, cap, printable=P, color=C))
        if name:
            o.append(text(name, x + 18, y, 40, 5.5))
        o.append(line(nm("x"), x + 18, y + 5, 45, 0, printable=P, color=C))
    return [{"name": "Form", "type": "reportTitle", "height": y + 7, "objects": o}]


# ---------------------------------------------------------------------------------------------
# General-family variants, made from general.json.

def load_general():
    with open(os.path.join(HERE, "general.json"), encoding="utf-8") as f:
        return json.load(f)


def band(lay, name):
    return next(b for b in lay["bands"] if b["name"] == name)


def obj(b, name):
    return next(o for o in b["objects"] if o["name"] == name)


def quenby(name, with_price):
    lay = load_general()
    lay["name"] = name
    head = band(lay, "Header")
    head["height"] += 4.5
    for o in head["objects"]:
        if o["name"] in ("gsmc", "gsbz"):
            continue
        o["y"] = round(o["y"] + 4.5, 2)
    g = obj(head, "gsmc")
    en = copy.deepcopy(obj(head, "gsdz"))
    en.update({"name": "ywmc", "y": 8, "height": 4.5, "text": ""})
    en["font"] = {"family": FONT, "size": 9, "bold": True}
    head["objects"].insert(head["objects"].index(g) + 1, en)
    if not with_price:
        # No unit price column: its width goes to the product name.
        for bname, col, name_col in (("ColumnHeader", "memo22bt", "spmcbt"), ("Lines", "memo22", "spmc"),
                                     ("Totals", "hjdj", None)):
            b = band(lay, bname)
            gone = obj(b, col)
            b["objects"].remove(gone)
            if name_col:
                obj(b, name_col)["width"] += gone["width"]
                for o in b["objects"]:
                    if o.get("type") == "text" and o["x"] > obj(b, name_col)["x"] and o["x"] < gone["x"]:
                        o["x"] = round(o["x"] + gone["width"], 2)
            else:
                obj(b, "hjbt")["width"] += gone["width"]
                obj(b, "hjsl")["x"] += gone["width"]
    return lay


def palvick():
    lay = load_general()
    lay["name"] = "Palvick格式"
    head = band(lay, "Header")
    # Narrowed symmetrically about the page centre to make room for the barcode.
    for name in ("gsmc", "gsdz", "dhcz"):
        o = obj(head, name)
        o["x"] = 44
        o["width"] = 137
    head["objects"].append({"name": "shdbc", "type": "barcode", "x": 183, "y": 0, "width": 42, "height": 15,
                            "text": "", "barcodeType": "code128", "showText": True})
    return lay


# ---------------------------------------------------------------------------------------------
# Documents of the other windows: a header source and a line source each.

def document(name, title, head_src, line_src, head_fields, columns, signatures, amount_field="金额"):
    """head_fields: rows of up to three (caption, expression[, "bold" or "red"]);
    columns: (caption, field, width, align, format)."""
    nm = Names()
    W = 225
    h = []
    h.append(text("gsmc", 0, 0, W, 8, size=15, bold=True, align="center"))
    h.append(text(nm("bt"), 75, 8.5, 75, 7, title, size=14, bold=True, align="center"))
    h.append(line(nm("x"), 90, 15.6, 45, 0, width=0.4))
    y = 17.5
    # Three aligned cells per row: caption, then value.
    starts = [0, 95, 165]
    widths = [93, 68, 60]
    for row in head_fields:
        for k, (cap, expr, *rest) in enumerate(row):
            x = starts[k]
            cw = 3.3 * len(cap.rstrip(":")) + 3
            h.append(text(nm("bt"), x, y, cw, 5, cap))
            bold = bool(rest and rest[0] == "bold")
            color = RED if rest and rest[0] == "red" else None
            fmt = "yyyy-mm-dd" if "日期" in expr else None
            h.append(text(nm("v"), x + cw, y, widths[k] - cw, 5, expr, bold=bold or color is not None,
                          color=color, fmt=fmt))
        y += 5.5
    header = {"name": "Header", "type": "pageHeader", "height": round(y + 1, 2), "objects": h}

    ch, ln = [], []
    x = 0
    for cap, field, w, align, fmt in columns:
        ch.append(text(nm("bt"), x, 0, w, 6, cap, bold=True, align="center", box=True))
        expr = "[Line#]" if field == "#" else '[%s."%s"]' % (line_src, field)
        ln.append(text(nm("v"), x, 0, w, 6, expr, align=align, box=True, wrap=True, fmt=fmt))
        x += w
    assert abs(x - W) < 0.01, (name, x)
    tot = []
    qx = sum(c[2] for c in columns[:[c[1] for c in columns].index("数量")])
    ax = sum(c[2] for c in columns[:[c[1] for c in columns].index(amount_field)])
    qw = columns[[c[1] for c in columns].index("数量")][2]
    aw = columns[[c[1] for c in columns].index(amount_field)][2]
    tot.append(text(nm("bt"), 0, 0, qx, 6, "合    计", bold=True, align="center", box=True))
    tot.append(text(nm("v"), qx, 0, qw, 6, '[SUM([%s."数量"])]' % line_src, bold=True, align="right", box=True,
                    fmt="%g"))
    tot.append(text(nm("bt"), qx + qw, 0, ax - qx - qw, 6, "", box=True))
    tot.append(text(nm("v"), ax, 0, aw, 6, '[SUM([%s."%s"])]' % (line_src, amount_field), bold=True,
                    align="right", box=True, fmt="%2.2n"))
    tot.append(text(nm("bt"), ax + aw, 0, W - ax - aw, 6, "", box=True))
    tot.append(text(nm("bt"), 0, 6, qx, 6, "合计金额(大写):", bold=True, align="right", box=True))
    tot.append(text(nm("v"), qx, 6, W - qx, 6, '[LTU(SUM([%s."%s"]))]' % (line_src, amount_field), bold=True,
                    box=True))
    f = []
    for k, (cap, expr) in enumerate(signatures):
        f.append(text(nm("bt"), k * 56, 1, 18, 5, cap))
        if expr:
            f.append(text(nm("v"), k * 56 + 18, 1, 34, 5, expr))
        else:
            f.append(line(nm("x"), k * 56 + 18, 5.5, 34, 0))
    f.append(text(nm("v"), 170, 1, 55, 5, "第[Page#]页 共[TotalPages#]页", size=8, align="right"))
    return layout(name, [header,
                         {"name": "ColumnHeader", "type": "columnHeader", "height": 6, "objects": ch},
                         {"name": "Lines", "type": "masterData", "height": 6, "canGrow": True, "source": line_src,
                          "objects": ln},
                         {"name": "Totals", "type": "masterFooter", "height": 12, "objects": tot},
                         {"name": "Footer", "type": "pageFooter", "height": 8, "objects": f}])


def stock_in():
    H = "purmdbt"
    return document("入库单", "入 库 单", H, "purddbt",
                    [[("单号:", '[%s."单据编号"]' % H, "red"), ("日期:", '[%s."日期"]' % H),
                      ("状态:", '[%s."状态"]' % H)],
                     [("供应商:", '[%s."供应商"]' % H), ("仓库:", '[%s."仓库名称"]' % H),
                      ("操作员:", '[%s."工号"]' % H)]],
                    [("序号", "#", 10, "center", None), ("商品编号", "商品编号", 26, "left", None),
                     ("名称", "名称", 46, "left", None), ("规格型号", "规格型号", 32, "left", None),
                     ("单位", "单位", 12, "center", None), ("数量", "数量", 18, "right", "%g"),
                     ("进价", "进价", 20, "right", "%2.2n"), ("折扣(%)", "折扣", 14, "right", "%g"),
                     ("金额", "金额", 23, "right", "%2.2n"), ("备注", "备注", 24, "left", None)],
                    [("制单:", '[%s."工号"]' % H), ("审核:", None), ("仓管签收:", None)])


def returns():
    H = "thmdbt"
    return document("退货单", "退 货 单", H, "thddbt",
                    [[("单号:", '[%s."单据编号"]' % H, "red"), ("日期:", '[%s."日期"]' % H),
                      ("状态:", '[%s."状态"]' % H)],
                     [("客户:", '[%s."客户名称"]' % H, "bold"), ("仓库:", '[%s."仓库名称"]' % H),
                      ("操作员:", '[%s."工号"]' % H)]],
                    [("序号", "#", 10, "center", None), ("送货单号", "送货单号", 26, "left", None),
                     ("商品编号", "商品编号", 24, "left", None), ("名称", "名称", 40, "left", None),
                     ("规格型号", "规格型号", 28, "left", None), ("单位", "单位", 11, "center", None),
                     ("数量", "数量", 16, "right", "%g"), ("单价", "售价", 19, "right", "%2.2n"),
                     ("金额", "金额", 22, "right", "%2.2n"), ("备注", "备注", 29, "left", None)],
                    [("制单:", '[%s."工号"]' % H), ("审核:", None), ("客户签字:", None)])


def order():
    H = "ddmdbt"
    return document("客户订单", "客 户 订 单", H, "ddddbt",
                    [[("订单号:", '[%s."单据编号"]' % H, "red"), ("日期:", '[%s."日期"]' % H),
                      ("状态:", '[%s."状态"]' % H)],
                     [("客户:", '[%s."客户名称"]' % H, "bold"), ("仓库:", '[%s."仓库名称"]' % H),
                      ("操作员:", '[%s."工号"]' % H)]],
                    [("序号", "#", 9, "center", None), ("合同号", "合同货号", 22, "left", None),
                     ("商品编号", "商品编号", 25, "left", None), ("名称", "名称", 35, "left", None),
                     ("规格型号", "规格型号", 25, "left", None), ("单位", "单位", 10, "center", None),
                     ("数量", "数量", 15, "right", "%g"), ("单价", "售价", 18, "right", "%2.2n"),
                     ("金额", "金额", 21, "right", "%2.2n"), ("交货日期", "送货日期", 20, "center", "yyyy-mm-dd"),
                     ("备注", "备注", 25, "left", None)],
                    [("制单:", '[%s."工号"]' % H), ("审核:", None), ("客户确认:", None)])


def statement():
    """Customer statement on A4: the statement rows in dzdbdst, the header objects filled by the
    statement window (gsmc, dzdh, yf, kfmc, dh, cz)."""
    nm = Names()
    W = 190
    S = "dzdbdst"
    h = [text("gsmc", 0, 0, W, 8, size=15, bold=True, align="center"),
         text("dzdh", 0, 8, W, 5, size=8.5, align="center"),
         text(nm("bt"), 55, 14, 80, 8, "客 户 对 账 单", size=15, bold=True, align="center"),
         line(nm("x"), 70, 22.2, 50, 0, width=0.4),
         text("yf", 0, 23.5, W, 5, align="center"),
         text(nm("bt"), 0, 29, 12, 5, "客户:"), text("kfmc", 12, 29, 88, 5, bold=True),
         text(nm("bt"), 102, 29, 10, 5, "电话:"), text("dh", 112, 29, 36, 5),
         text(nm("bt"), 150, 29, 10, 5, "传真:"), text("cz", 160, 29, 30, 5)]
    cols = [("日期", "日期2", 19, "center", "yyyy-mm-dd"), ("送货单号", "送货单号", 25, "left", None),
            ("商品编号", "商品编号", 25, "left", None), ("名称", "名称", 31, "left", None),
            ("规格型号", "规格型号", 20, "left", None), ("单位", "单位", 10, "center", None),
            ("数量", "数量", 14, "right", "%g"), ("单价", "售价", 15, "right", "%2.2n"),
            ("金额", "金额", 20, "right", "%2.2n"), ("备注", "备注", 11, "left", None)]
    ch, ln = [], []
    x = 0
    for cap, field, w, align, fmt in cols:
        ch.append(text(nm("bt"), x, 0, w, 6, cap, size=8.5, bold=True, align="center", box=True))
        ln.append(text(nm("v"), x, 0, w, 5.5, '[%s."%s"]' % (S, field), size=8.5, align=align, box=True,
                       wrap=True, fmt=fmt))
        x += w
    assert abs(x - W) < 0.01
    qx = sum(c[2] for c in cols[:6])
    tot = [text(nm("bt"), 0, 0, qx, 6, "合    计", bold=True, align="center", box=True),
           text(nm("v"), qx, 0, 14, 6, '[SUM([%s."数量"])]' % S, bold=True, align="right", box=True, fmt="%g"),
           text(nm("bt"), qx + 14, 0, 15, 6, "", box=True),
           text(nm("v"), qx + 29, 0, 20, 6, '[SUM([%s."金额"])]' % S, bold=True, align="right", box=True,
                fmt="%2.2n"),
           text(nm("bt"), qx + 49, 0, W - qx - 49, 6, "", box=True),
           text(nm("bt"), 0, 6, qx, 6, "合计金额(大写):", bold=True, align="right", box=True),
           text(nm("v"), qx, 6, W - qx, 6, '[LTU(SUM([%s."金额"]))]' % S, bold=True, box=True),
           text(nm("bt"), 0, 14, W, 5, "请核对以上账目，如有不符请于收到本对账单七日内告知，逾期视为确认无误。", size=8.5),
           text(nm("bt"), 0, 22, 32, 5, "对账单位(盖章):"), line(nm("x"), 32, 26.5, 50, 0),
           text(nm("bt"), 100, 22, 32, 5, "客户确认(盖章):"), line(nm("x"), 132, 26.5, 50, 0)]
    foot = [text(nm("v"), 0, 1, W, 5, "第[Page#]页 共[TotalPages#]页", size=8, align="center")]
    return layout("客户对账单", [
        {"name": "Header", "type": "pageHeader", "height": 35, "objects": h},
        {"name": "ColumnHeader", "type": "columnHeader", "height": 6, "objects": ch},
        {"name": "Lines", "type": "masterData", "height": 5.5, "canGrow": True, "source": S, "objects": ln},
        {"name": "Totals", "type": "summary", "height": 29, "objects": tot},
        {"name": "Footer", "type": "pageFooter", "height": 7, "objects": foot}],
        width=210, height=297, margins=(10, 10, 10, 10))


# ---------------------------------------------------------------------------------------------
# Program-folder layouts: the purchase and returns statements. The statement window fills gsmc,
# dzdh, yf, kfmc, dh and cz; the rows come through the data set of the statement.

PROGRAM_LAYOUTS = os.path.join(HERE, "..", "..", "src", "printing", "program-layouts")


def write_program(filename, data):
    with open(os.path.join(PROGRAM_LAYOUTS, filename), "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")


def party_statement(title, src, party_caption, party_field, price_caption, price_field, confirm_caption):
    """A4 landscape: the company and the party on the first page, the rows with column titles on
    every page, totals after the last row, signatures, page numbers. Row objects d1..d13 follow the
    columns, their titles h1..h13."""
    nm = Names()
    W = 277
    h = [text("gsmc", 0, 0, W, 8, size=15, bold=True, align="center"),
         text("dzdh", 0, 8, W, 5, size=8.5, align="center"),
         text("bt", W / 2 - 45, 14, 90, 8, title, size=15, bold=True, align="center"),
         line(nm("x"), W / 2 - 30, 22.2, 60, 0, width=0.4),
         text("yf", 0, 23.5, W, 5, align="center"),
         text(nm("bt"), 0, 29, 3.3 * len(party_caption) + 3, 5, party_caption + ":"),
         text("kfmc", 3.3 * len(party_caption) + 3, 29, 100, 5, bold=True),
         text(nm("bt"), 112, 29, 10, 5, "电话:"), text("dh", 122, 29, 40, 5),
         text(nm("bt"), 165, 29, 10, 5, "传真:"), text("cz", 175, 29, 40, 5),
         text("dyrq", 217, 29, 60, 5, "打印日期：[Date]", size=8.5, align="right", fmt="yyyy-MM-dd")]
    cols = [("日期", "日期", 20, "center", "yyyy-MM-dd"), ("单据编号", "单据编号", 26, "center", None),
            (party_caption, party_field, 40, "left", None), ("仓库", "仓库名称", 13, "center", None),
            ("商品编号", "商品编号", 28, "left", None), ("名称", "名称", 36, "left", None),
            ("规格型号", "规格型号", 20, "left", None), ("单位", "单位", 10, "center", None),
            ("数量", "数量", 16, "right", "%g"), (price_caption, price_field, 17, "right", "%2.2n"),
            ("折扣", "折扣", 10, "right", "%g"), ("金额", "金额", 22, "right", "%2.2n"),
            ("备注", "备注", 19, "left", None)]
    # Each cell is a framed box with its text 1 mm inside, so numbers never touch a rule; box and
    # text both reach the row's bottom and grow with a row that wraps.
    PAD = 1
    ch, ln = [], []
    x = 0
    for i, (cap, field, w, align, fmt) in enumerate(cols, 1):
        ch.append(text("h%d" % i, x, 0, w, 7, cap, bold=True, align="center", box=True))
        ln.append(text(nm("k"), x, 0, w, 6, box=True))
        ln.append(text("d%d" % i, x + PAD, 0, w - 2 * PAD, 6, '[%s."%s"]' % (src, field), size=8.5, align=align,
                       wrap=True, fmt=fmt))
        x += w
    assert abs(x - W) < 0.01, (title, x)
    fields = [c[1] for c in cols]
    qi, ai = fields.index("数量"), fields.index("金额")
    qx = sum(c[2] for c in cols[:qi])
    ax = sum(c[2] for c in cols[:ai])
    qw, aw = cols[qi][2], cols[ai][2]
    tot = [text("hjbt", 0, 0, qx, 7, "合    计", bold=True, align="center", box=True),
           text(nm("k"), qx, 0, qw, 7, box=True),
           text("hjsl", qx + PAD, 0, qw - 2 * PAD, 7, '[SUM([%s."数量"])]' % src, bold=True, align="right",
                fmt="%g"),
           text(nm("k"), qx + qw, 0, ax - qx - qw, 7, box=True),
           text(nm("k"), ax, 0, aw, 7, box=True),
           text("hjje", ax + PAD, 0, aw - 2 * PAD, 7, '[SUM([%s."金额"])]' % src, bold=True, align="right",
                fmt="%2.2n"),
           text(nm("k"), ax + aw, 0, W - ax - aw, 7, box=True)]
    sign = [text(nm("bt"), 0, 2, W, 5, "请核对以上账目，如有不符请于收到本对账单七日内告知，逾期视为确认无误。", size=8.5),
            text(nm("bt"), 0, 10, 32, 5, "对账单位(盖章):"), line(nm("x"), 32, 14.5, 60, 0),
            text(nm("bt"), 110, 10, 36, 5, confirm_caption), line(nm("x"), 146, 14.5, 60, 0),
            text(nm("bt"), 220, 10, 12, 5, "日期:"), line(nm("x"), 232, 14.5, 45, 0)]
    foot = [text("ym", 0, 1, W, 5, "第 [Page#] 页  共 [TotalPages#] 页", size=8, align="center")]
    lay = layout(title, [
        {"name": "Title", "type": "reportTitle", "height": 35, "objects": h},
        {"name": "ColumnTitles", "type": "columnHeader", "height": 7, "objects": ch},
        {"name": "Lines", "type": "masterData", "height": 6, "canGrow": True, "source": src, "objects": ln},
        {"name": "Totals", "type": "masterFooter", "height": 7, "objects": tot},
        {"name": "Signatures", "type": "summary", "height": 17, "objects": sign},
        {"name": "PageFooter", "type": "pageFooter", "height": 6, "objects": foot}],
        width=210, height=297, margins=(10, 10, 10, 8))
    lay["page"]["orientation"] = "landscape"
    return lay


def main():
    write("form_a.json", layout("Corvane格式(套打)", form_a()))
    write("form_b.json", layout("Mirtel格式(套打)", form_b(), height=93))
    write("form_c_delivery.json", layout("Tolvane送货格式", form_c("送  货  单", "收货单位签收(盖章):", "送货人:")))
    write("form_c_receipt.json", layout("Tolvane收据格式", form_c("收  据", "付款单位(盖章):", "收款人:")))
    write("quenby.json", quenby("Quenby格式", True))
    write("quenby_no_price.json", quenby("Quenby格式(不打单价)", False))
    write("palvick.json", palvick())
    write("stock_in.json", stock_in())
    write("returns.json", returns())
    write("customer_statement.json", statement())
    write("customer_order.json", order())
    write_program("jhdzd.json", party_statement("进货对账单", "jhbdst", "供应商", "供应商", "进价", "进价",
                                                "供应商确认(盖章):"))
    write_program("thdzd.json", party_statement("退货对账单", "thbdst", "客户", "客户名称", "单价", "售价",
                                                "客户确认(盖章):"))


if __name__ == "__main__":
    main()
