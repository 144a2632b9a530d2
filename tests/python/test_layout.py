"""synthplan.Layout against a packer of the tests' own (each field's bits
one at a time, the bits sent as a stream grouped into bytes), and the
package's rows with a layout against synthplan-sweep --layout's.
SYNTHPLAN_SWEEP names the built synthplan-sweep."""
import json
import os
import pathlib
import random
import subprocess

import numpy as np
import pytest

import synthplan

SWEEP = os.environ.get("SYNTHPLAN_SWEEP", "synthplan-sweep")
EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "docs" / "board-layout.json"


def model_word(register, r1, ndiv, ftw):
    """The word of a register (a dict as the JSON gives it) bit by bit, or
    None where a value does not fit a field that does not wrap."""
    values = {"r1": r1, "ndiv": ndiv, "ftw": ftw}
    word = 0
    for field in register["fields"]:
        value = field["value"]
        v = (values[value] if isinstance(value, str) else value) + field.get("offset", 0)
        v >>= field.get("shift", 0)  # Python's shift floors, as the field's does
        if not field.get("wrap", False) and not 0 <= v < 2 ** field["bits"]:
            return None
        for b in range(field["bits"]):
            word |= ((v >> b) & 1) << (field["at"] + b)
    return word


def model_bytes(register, word):
    """The bytes sent: the pad's zeros, then the word's bits in the
    register's order, eight to a byte, each byte's first bit its top (MSB
    first) or its bottom (LSB first)."""
    bits, lsb = register["bits"], register.get("first") == "lsb"
    count = (bits + 7) // 8
    stream = [0] * (8 * count - bits) + [(word >> (j if lsb else bits - 1 - j)) & 1 for j in range(bits)]
    return bytes(sum(stream[8 * i + k] << (k if lsb else 7 - k) for k in range(8)) for i in range(count))


def test_a_layout_from_text_a_dict_or_a_path():
    text = EXAMPLE.read_text()
    layout = synthplan.Layout(text)
    assert layout == synthplan.Layout(json.loads(text))
    assert layout == synthplan.Layout(EXAMPLE) == synthplan.Layout(str(EXAMPLE))
    assert hash(layout) == hash(synthplan.Layout(EXAMPLE))
    assert layout.names == ("pll_ref", "pll_n", "dds")
    assert repr(layout) == "Layout(registers=('pll_ref', 'pll_n', 'dds'), ndiv=(56, 65535))"
    other = json.loads(text)
    other["registers"][2]["first"] = "msb"
    assert synthplan.Layout(other) != layout
    with pytest.raises(TypeError):
        synthplan.Layout(5)


@pytest.mark.parametrize("layout, message", [
    ("{", "not JSON: parse error at line 1, column 2: syntax error while parsing object key - "
          "unexpected end of input; expected string literal"),
    ('{"registers": [], "registers": []}', 'layout: "registers" is given twice'),
    ({"registers": [{"name": "pll_n", "bits": 24, "fields": [{"value": "ndiv", "at": 20, "bits": 13}]}]},
     "registers[0].fields[0]: bits 13 from at 20 pass the register's 24 bits"),
    ({"registers": [{"name": "ftw", "bits": 8, "fields": [{"value": 1, "at": 0, "bits": 1}]}]},
     'registers[0].name: "ftw" is a column\'s name'),
    ({"registers": [{"name": "desired_microhertz", "bits": 8, "fields": [{"value": 1, "at": 0, "bits": 1}]}]},
     'registers[0].name: "desired_microhertz" is a column\'s name'),
])
def test_the_readers_refusals_in_its_words(layout, message):
    with pytest.raises(ValueError) as error:
        synthplan.Layout(layout)
    assert str(error.value) == message


def test_words_and_bytes_of_seeded_layouts_against_the_model():
    rng = random.Random(47)
    checked = refused = 0
    for _ in range(300):
        registers = []
        for r in range(rng.randint(1, 3)):
            bits = rng.choice([1, 64, rng.randint(1, 64)])
            at, fields = rng.randrange(bits), []
            while at < bits and len(fields) < 3:
                width = rng.randint(1, bits - at)
                value = rng.choice(["r1", "ndiv", "ftw", rng.randrange(2 ** min(width, 62))])
                field = {"value": value, "at": at, "bits": width}
                if isinstance(value, str):
                    field.update(shift=rng.choice([0, 0, rng.randrange(40)]), offset=rng.choice([0, -1, 2]),
                                 wrap=rng.random() < 0.25)
                fields.append(field)
                at += width + rng.randrange(3)
            registers.append({"name": f"reg{r}", "bits": bits, "first": rng.choice(["msb", "lsb"]),
                              "fields": fields})
        layout = synthplan.Layout({"registers": registers})
        board = synthplan.Board(r1=rng.choice([1, 23, 16000]))
        plan = board.plan(rng.randrange(board.lowest_desired, 2**31))
        words = [model_word(reg, board.r1, plan.ndiv, plan.ftw) for reg in registers]
        if None in words:
            with pytest.raises(ValueError, match=r"of the plan for \d+ Hz does not fit registers\["):
                layout.words(plan, r1=board.r1)
            refused += 1
            continue
        assert layout.words(plan, r1=board.r1) == {reg["name"]: w for reg, w in zip(registers, words)}
        assert layout.bytes(plan, r1=board.r1) == {
            reg["name"]: model_bytes(reg, w) for reg, w in zip(registers, words)}
        checked += 1
    assert checked > 50 and refused > 20


def sweep_words(args, text=None):
    """synthplan-sweep --layout's rows: each row's register columns as ints."""
    out = subprocess.run([SWEEP, "--layout", str(EXAMPLE), *args], input=text.encode() if text else None,
                         capture_output=True, check=True).stdout.decode().splitlines()
    header = out[0].split(",")
    return [{name: int(value, 16) for name, value in zip(header, line.split(",")) if value.startswith("0x")}
            for line in out[1:]]


def test_sweep_and_hop_tables_as_the_sweep_writes_them():
    layout = synthplan.Layout(EXAMPLE)
    desired = np.arange(56925900, 56926000, 10)
    for rule, options in (("ordinary", []), ("nearest", ["--nearest"])):
        rows = synthplan.sweep(desired, rule=rule, layout=layout)
        assert rows.dtype.names[-3:] == layout.names
        assert all(rows.dtype[name] == np.uint64 for name in layout.names)
        want = sweep_words([*options, "56925900", "56925990", "10"])
        assert [{name: int(row[name]) for name in layout.names} for row in rows] == want
    search = synthplan.Search((20, 30))
    rows = synthplan.sweep([55000000, 55000002], rule="nearest", search=search, layout=layout)
    assert [{name: int(row[name]) for name in layout.names} for row in rows] == sweep_words(
        ["--nearest", "--r1-range", "20:30", "--list", "-"], "55000000\n55000002\n")
    hop = synthplan.hop_table(["28126000", "28126001.464844", "28126002.929688"], search=synthplan.Search((1, 64)),
                              layout=layout)
    assert [{name: int(row[name]) for name in layout.names} for row in hop.rows] == sweep_words(
        ["--hop", "--r1-range", "1:64", "--tones", "28126000:1.464844:3"])


def test_values_that_do_not_fit_are_refused_in_the_sweeps_words():
    layout = synthplan.Layout(EXAMPLE)
    with pytest.raises(ValueError) as error:
        synthplan.sweep([55000000, 1000000], layout=layout)
    assert str(error.value) == ("ndiv 2 of the plan for 1000000 Hz is outside the layout's limits.ndiv, "
                                "56 to 65535")
    with pytest.raises(ValueError, match="no out"):
        synthplan.sweep([55000000], layout=layout, out=np.empty(1, dtype=synthplan.ROW_DTYPE))
    with pytest.raises(TypeError):
        synthplan.sweep([55000000], layout=EXAMPLE)
    narrow = {"registers": [{"name": "ref", "bits": 4, "fields": [{"value": "r1", "at": 0, "bits": 4}]}]}
    with pytest.raises(ValueError) as error:
        synthplan.sweep([55000000], rule="nearest", search=synthplan.Search((16, 64)),
                        layout=synthplan.Layout(narrow))
    assert str(error.value) == "the layout's fields and limits take r1 0 to 15, and the search's r1 runs 16 to 64"
