// synthplan's plan module, loaded and wrapped: the WebAssembly module's
// functions as the page calls them. Every number and table comes from the
// module (the project's own plan, six-decimal text, command and sweep); this
// script only moves bytes in and out of its memory.
//
// synthplanLoad is one function with nothing outside it, so that a worker
// can be made of its text (a page opened from disk may fetch no script).
"use strict";

// The module's functions, from its bytes in base64 (as synthplan-module.js
// holds them): a promise of the planner.
function synthplanLoad(moduleBase64) {
  function decodeModule() {
    const text = atob(moduleBase64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // What the module imports: the WASI stream calls that its C++ library makes
  // only when it aborts. The page has no streams; each call fails.
  const EBADF = 8;
  const moduleImports = {
    wasi_snapshot_preview1: { fd_close: () => EBADF, fd_seek: () => EBADF, fd_write: () => EBADF },
  };

  // The module's functions. Buffers come from its own allocator, and every
  // view of its memory is made after the last call, as memory can grow.
  function planner(exports) {
    const memory = exports.memory;
    const latin1 = new TextDecoder("latin1");
    const bytesAt = (at, size) => new Uint8Array(memory.buffer, at, size);

    // Calls use(at) with bytes copied into the module's memory at at.
    function withBytes(bytes, use) {
      const at = exports.web_alloc(Math.max(bytes.length, 1));
      if (at === 0) throw new Error("the plan module is out of memory");
      try {
        bytesAt(at, bytes.length).set(bytes);
        return use(at);
      } finally {
        exports.web_free(at);
      }
    }
    function withRoom(size, use) {
      return withBytes(new Uint8Array(size), use);
    }
    // The bytes of the web_text records at at (two 32-bit words each), freed.
    function takeTexts(at, count) {
      const texts = [];
      for (let i = 0; i < count; i++) {
        const [data, size] = new Uint32Array(memory.buffer, at + 8 * i, 2);
        texts.push(bytesAt(data, size).slice());
        exports.web_free(data);
      }
      return texts;
    }
    // An export that writes one web_text at its last argument: call(at)
    // is the call, its status and the text, as latin1, freed.
    function oneText(call) {
      return withRoom(8, (at) => {
        const status = call(at);
        return { status, text: latin1.decode(takeTexts(at, 1)[0]) };
      });
    }
    // Arguments as the module takes them: each its size in 4 bytes, lowest
    // first, then its bytes, so that a field is one argument whatever it
    // holds (a NUL, another option's text).
    const encodeArguments = (args) => {
      const encoded = args.map((a) => new TextEncoder().encode(a));
      const bytes = new Uint8Array(encoded.reduce((sum, e) => sum + 4 + e.length, 0));
      const view = new DataView(bytes.buffer);
      let at = 0;
      for (const e of encoded) {
        view.setUint32(at, e.length, true);
        bytes.set(e, at + 4);
        at += 4 + e.length;
      }
      return bytes;
    };

    // Each record's size and where each of its fields lies, with the
    // fields' names, as the module says: { plan, column, calibration,
    // board, spurOptions, spurs, aliases }, each { size, fields: { name:
    // { offset, size, kind } } }, kind 1 for a double and 2 for a text.
    const layout = (() => {
      const { text } = oneText((at) => exports.web_layout(at));
      const records = JSON.parse(text);
      for (const record of Object.values(records)) {
        record.fields = Object.fromEntries(Object.entries(record.fields || {}).map(
          ([name, [offset, size, kind]]) => [name, { offset, size, kind }]));
      }
      return records;
    })();
    // The nominal board's values as its fields would hold them, by the
    // fields' names: what an empty board field stands for.
    const nominal = JSON.parse(oneText((at) => exports.web_nominal(at)).text);
    // The record at at, each field read as the layout says: 4-byte integers
    // as numbers, 8-byte ones as BigInts, doubles as numbers.
    function readRecord(view, at, fields) {
      const record = {};
      for (const [name, { offset, size, kind }] of Object.entries(fields)) {
        record[name] = kind === 1 ? view.getFloat64(at + offset, true)
          : size === 8 ? view.getBigInt64(at + offset, true) : view.getInt32(at + offset, true);
      }
      return record;
    }

    function fixed6(value) {
      return withRoom(320, (at) => {
        const end = exports.synthplan_write_fixed6(at, value);
        return latin1.decode(bytesAt(at, end - at));
      });
    }

    // Calls read(fieldsAt, at, errorAt) with the fields' texts ("" for an
    // empty one) as web_field records and room for a record of size bytes:
    // that record's bytes where read took the fields, else its message.
    function readFields(texts, size, read) {
      const encoded = texts.map((text) => new TextEncoder().encode(text));
      const total = encoded.reduce((sum, bytes) => sum + bytes.length, 0);
      const joined = new Uint8Array(Math.max(total, 1));
      let offset = 0;
      const starts = encoded.map((bytes) => { joined.set(bytes, offset); offset += bytes.length; return offset - bytes.length; });
      return withBytes(joined, (textAt) => withRoom(12 * texts.length, (fieldsAt) => {
        const fields = new DataView(memory.buffer, fieldsAt, 12 * texts.length);
        encoded.forEach((bytes, i) => {
          fields.setUint32(12 * i, textAt + starts[i], true);
          fields.setUint32(12 * i + 4, bytes.length, true);
          fields.setInt32(12 * i + 8, bytes.length > 0 ? 1 : 0, true);
        });
        return withRoom(size + 8, (at) => {
          if (read(fieldsAt, at, at + size)) return { bytes: bytesAt(at, size).slice() };
          return { error: latin1.decode(takeTexts(at + size, 1)[0]) };
        });
      }));
    }

    // The board of the six fields' texts (in the sweep's order of its board
    // options), each read by its option's own reader as one value.
    const board = (texts) => readFields(texts, layout.board.size, exports.web_board);
    // The spur options of the six spur fields' texts, each read by the
    // sweep's reader: --phase-bits, --loop-bw, a level in dBc, --harmonics,
    // --harmonic-dbc and --min-alias-offset.
    const spurOptions = (texts) => readFields(texts, layout.spurOptions.size, exports.web_spur_options_of);

    // Calls use(boardAt) with the board in the module's memory, 0 for none.
    function withBoard(b, use) {
      return b ? withBytes(b.bytes, use) : use(0);
    }

    // Calls use(optionsAt) with the spur options in the module's memory, 0
    // for none.
    function withSpurs(options, use) {
      return options ? withBytes(options.bytes, use) : use(0);
    }

    // The plan record, read as the module lays it out, and whether its
    // ddsout is in the board's band; null for no plan. With spur options
    // that hold a limit, the nearest rule's plan is the one under it.
    function plan(b, desired, nearest, options) {
      return withBoard(b, (boardAt) => withSpurs(options, (optionsAt) => withRoom(layout.plan.size, (at) => {
        const band = exports.web_plan(boardAt, desired, nearest ? 1 : 0, optionsAt, at);
        if (band < 0) return null;
        const record = readRecord(new DataView(memory.buffer), at, layout.plan.fields);
        return { ...record, inBand: band === 1, bytes: bytesAt(at, layout.plan.size).slice() };
      })));
    }

    // The board's band: its edges in Hz, its centre and width in kHz.
    function band(b) {
      return withBoard(b, (boardAt) => withRoom(32, (at) => {
        exports.web_band(boardAt, at);
        const [low, high, center, width] = Array.from(new BigInt64Array(memory.buffer, at, 4), Number);
        return { low, high, center, width };
      }));
    }

    // argument: the bytes of the command's argument, or null for none.
    // With spur options that hold a limit, the nearest rule's report is of
    // the plan under it.
    function run(argument, b, nearest, options) {
      const bytes = argument || new Uint8Array(0);
      return withBytes(bytes, (arg) => withBoard(b, (boardAt) => withSpurs(options, (optionsAt) => withRoom(16, (at) => {
        const status = exports.web_run(arg, bytes.length, argument ? 1 : 0, boardAt, nearest ? 1 : 0, optionsAt,
                                       at, at + 8);
        const [out, err] = takeTexts(at, 2).map((text) => latin1.decode(text));
        return { status, out, err };
      }))));
    }

    // The desired frequency the command plans for the argument.
    function desired(argument) {
      const bytes = argument || new Uint8Array(0);
      return withBytes(bytes, (arg) => exports.web_desired(arg, bytes.length, argument ? 1 : 0));
    }

    // synthplan-sweep with args and input as its standard input, and the
    // layout's text (or none) as the file layout.json: its status, and its
    // standard output and error as bytes.
    function sweep(args, input, layoutText = "") {
      const argBytes = encodeArguments(args);
      const layoutBytes = new TextEncoder().encode(layoutText);
      return withBytes(argBytes, (argAt) => withBytes(input, (inputAt) => withBytes(layoutBytes, (layoutAt) =>
        withRoom(16, (at) => {
          const status = exports.web_sweep(argAt, argBytes.length, inputAt, input.length, layoutAt,
                                           layoutBytes.length, at, at + 8);
          const [out, err] = takeTexts(at, 2);
          return { status, out, err: latin1.decode(err) };
        }))));
    }

    // A setting's load words under the layout's text: { lines } (each
    // register's name, word and bytes in send order, one a line) or
    // { error }, the reader's or the sweep's sentence.
    function loadWords(layoutText, r1, ndiv, ftw, desired) {
      const bytes = new TextEncoder().encode(layoutText);
      return withBytes(bytes, (layoutAt) => {
        const { status, text } = oneText((at) =>
          exports.web_load_words(layoutAt, bytes.length, r1, ndiv, BigInt(ftw), desired, at));
        return status === 0 ? { lines: text.trimEnd().split("\n") } : { error: text };
      });
    }

    // The clock counter readings give board b: { fitted (mHz, a BigInt),
    // summary, warnings } or { error }, each a sentence or "" as the page
    // shows it. readings is their text, one a line as a --calibrate file
    // holds them.
    function calibrate(b, readings, nearest) {
      const bytes = new TextEncoder().encode(readings);
      return withBoard(b, (boardAt) => withBytes(bytes, (textAt) => withRoom(layout.calibration.size, (at) => {
        const ok = exports.web_calibrate(boardAt, textAt, bytes.length, nearest ? 1 : 0, at);
        const fitted = new DataView(memory.buffer).getBigInt64(at + layout.calibration.fields.fitted.offset, true);
        const { summary, warnings, error } = takeRecord("calibration", at);
        return ok ? { fitted, summary, warnings } : { error };
      })));
    }

    // A table the sweep wrote as CSV (bytes): { names, rows }, each row an
    // array of texts in the names' order; null for none.
    function table(bytes) {
      return withBytes(bytes, (dataAt) => withRoom(8, (at) => {
        const lines = exports.web_csv(dataAt, bytes.length, at, at + 4);
        if (lines === 0) return null;
        const [cellsAt, columns] = new Uint32Array(memory.buffer, at, 2);
        const cells = takeTexts(cellsAt, lines * columns).map((text) => latin1.decode(text));
        exports.web_free(cellsAt);
        const rows = [];
        for (let i = 1; i < lines; i++) rows.push(cells.slice(i * columns, (i + 1) * columns));
        return { names: cells.slice(0, columns), rows };
      }));
    }

    // Why a searched sweep's rows took the fallback, from its standard error
    // text; "" where every row kept a setting.
    function fallbackReason(err) {
      const bytes = new TextEncoder().encode(err);
      return withBytes(bytes, (textAt) => oneText((at) => exports.web_fallback_reason(textAt, bytes.length, at)).text);
    }

    // A message of the module's (a sweep's standard error, a field's
    // reason) as the page shows it: its first line, a list's line named
    // "Line N".
    function message(text) {
      const bytes = new TextEncoder().encode(text);
      return withBytes(bytes, (textAt) => oneText((at) => exports.web_message(textAt, bytes.length, at)).text);
    }

    // The text fields of the record of the kind the layout names at at,
    // each freed once read: { field: text }.
    function takeRecord(kind, at) {
      const record = {};
      for (const [name, { offset, kind: fieldKind }] of Object.entries(layout[kind].fields)) {
        if (fieldKind === 2) record[name] = latin1.decode(takeTexts(at + offset, 1)[0]);
      }
      return record;
    }

    // The frequency error (output less target, Hz) of a step of stepHz
    // through the loop at count times evenly from 0 to untilS seconds, as
    // the sweep's settling columns model it; null where refused.
    function stepError(loopBwHz, phaseMarginDeg, stepHz, untilS, count) {
      return withRoom(8 * count, (at) => exports.web_step_error(loopBwHz, phaseMarginDeg, stepHz, untilS, count, at)
        ? Array.from(new Float64Array(memory.buffer, at, count)) : null);
    }

    // value with up to six decimals, its trailing zeros left out, as a
    // limit's value is written: a plot's tick, 0 never signed.
    function shortDecimal(value) {
      return oneText((at) => exports.web_short_decimal(value, at)).text;
    }

    // The spur fields of plan q (from plan()) at the spur options, as the
    // sweep's four columns: [at the DDS, in the loop], each { offset, level }
    // or null.
    function spurs(b, q, options) {
      return withBoard(b, (boardAt) => withBytes(q.bytes, (planAt) => withBytes(options.bytes, (optionsAt) =>
        withRoom(layout.spurs.size, (at) => {
          if (!exports.web_spurs(boardAt, planAt, optionsAt, at)) return [null, null];
          const { ddsOffset, ddsLevel, loopOffset, loopLevel } = takeRecord("spurs", at);
          const spur = (offset, level) => offset ? { offset, level } : null;
          return [spur(ddsOffset, ddsLevel), spur(loopOffset, loopLevel)];
        }))));
    }

    // The alias fields of plan q at the options, as the sweep's columns:
    // { harmonic, offset, level } (level "" outside the loop or without
    // one), or null without harmonics.
    function aliases(b, q, options) {
      return withBoard(b, (boardAt) => withBytes(q.bytes, (planAt) => withBytes(options.bytes, (optionsAt) =>
        withRoom(layout.aliases.size, (at) =>
          exports.web_aliases(boardAt, planAt, optionsAt, at) ? takeRecord("aliases", at) : null))));
    }

    // The alias chart at the options' harmonics M for plan q: { samples,
    // plan }, each sample and the plan { ddsout, offsets } (offsets[m - 2]
    // the order m's, Hz); null where there is none.
    function aliasChart(b, q, options, harmonics, count) {
      const size = 8 * harmonics * (count + 1);
      return withBoard(b, (boardAt) => withBytes(options.bytes, (optionsAt) => withRoom(size, (at) => {
        if (!exports.web_alias_chart(boardAt, optionsAt, count, BigInt(q.ftw), at)) return null;
        const values = new Float64Array(memory.buffer.slice(at, at + size));
        const rows = [];
        for (let i = 0; i <= count; i++) {
          const row = values.subarray(i * harmonics, (i + 1) * harmonics);
          rows.push({ ddsout: row[0], offsets: Array.from(row.subarray(1)) });
        }
        return { samples: rows.slice(0, count), plan: rows[count] };
      })));
    }

    // The errors of the plans from first to last in count columns, and with
    // spur options (or null) the plans above their limit; the columns are
    // planned in order while the settings they weigh stay within budget:
    // { columns, planned }, planned the number that were.
    function errorColumns(b, first, last, count, nearest, options, budget) {
      const size = layout.column.size;
      return withBoard(b, (boardAt) => withSpurs(options, (optionsAt) => withRoom(size * count, (at) => {
        const planned = exports.web_error_columns(boardAt, first, last, count, nearest ? 1 : 0, optionsAt, budget, at);
        const view = new DataView(memory.buffer);
        const columns = [];
        for (let i = 0; i < count; i++) columns.push(readRecord(view, at + size * i, layout.column.fields));
        return { columns, planned };
      })));
    }

    // The plan of a search's setting (r1, ndiv, ftw) for desired, as plan()
    // gives one; null where the board with that r1 has none.
    function choicePlan(b, r1, desired, ndiv, ftw) {
      return withBoard(b, (boardAt) => withRoom(layout.plan.size, (at) => {
        const band = exports.web_choice_plan(boardAt, r1, desired, ndiv, BigInt(ftw), at);
        if (band < 0) return null;
        const record = readRecord(new DataView(memory.buffer), at, layout.plan.fields);
        return { ...record, inBand: band === 1, bytes: bytesAt(at, layout.plan.size).slice() };
      }));
    }

    // The command's report of a search's setting: its plan q (from
    // choicePlan) at r1, the header naming that r1; "" where refused.
    function choiceReport(b, r1, q) {
      return withBoard(b, (boardAt) => withBytes(q.bytes, (planAt) => {
        const { status, text } = oneText((at) => exports.web_choice_report(boardAt, r1, planAt, at));
        return status === 0 ? text : "";
      }));
    }

    // The board's own r1, read as the module lays the board out; the
    // nominal board's for none.
    function boardR1(b) {
      return b ? readRecord(new DataView(b.bytes.buffer, b.bytes.byteOffset), 0, layout.board.fields).r1
        : Number(nominal.r1);
    }

    // The phase detector's frequency of a setting, exactly, with six
    // decimals; "" where the board with that r1 is refused.
    function pfd(b, r1, ftw) {
      return withBoard(b, (boardAt) => oneText((at) => exports.web_pfd(boardAt, r1, BigInt(ftw), at)).text);
    }

    // About how many settings the tables of list (its text) weigh at most
    // on b with the r1 range field's text, one search a line, or one
    // divider for the whole list where hop.
    function listSettings(b, r1Range, list, hop) {
      const range = new TextEncoder().encode(r1Range), bytes = new TextEncoder().encode(list);
      return withBoard(b, (boardAt) => withBytes(range, (rangeAt) => withBytes(bytes, (listAt) =>
        exports.web_list_settings(boardAt, rangeAt, range.length, listAt, bytes.length, hop ? 1 : 0))));
    }

    // About how many settings a search of desired on b weighs at most, as
    // the sweep estimates a long run's, r1Range the r1 range field's text
    // (the board's own r1 where it holds no range).
    function searchSettings(b, r1Range, desired) {
      const bytes = new TextEncoder().encode(r1Range);
      return withBoard(b, (boardAt) => withBytes(bytes, (rangeAt) =>
        exports.web_search_settings(boardAt, rangeAt, bytes.length, desired)));
    }

    return { fixed6, shortDecimal, stepError, board, spurOptions, plan, spurs, aliases, aliasChart, band, run, desired, sweep, errorColumns,
             calibrate, message, table, fallbackReason, choicePlan, choiceReport, pfd, boardR1, nominal, searchSettings,
             listSettings, loadWords };
  }

  return WebAssembly.instantiate(decodeModule(), moduleImports).then(({ instance }) => planner(instance.exports));
}
