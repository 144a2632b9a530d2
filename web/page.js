// synthplan's page: the fields, the address, and what the module's plan shows.
// Every number and table on the page comes from the WebAssembly module (the
// project's own plan, six-decimal text, command and sweep, loaded by
// module.js's synthplanLoad); this script only moves bytes and draws.
"use strict";

(() => {
  const INT32_MIN = -2147483648;
  const INT32_MAX = 2147483647;
  // The plot's spans of whole-hertz plans, in the address as span=HZ, and
  // the default: 1 kHz, where the two rules' errors stand apart.
  const PLOT_SPANS = [1000000, 10000, 1000, 100];
  const PLOT_SPAN_DEFAULT = 1000;
  // The board's fields, in the address by the same names, and the sweep's
  // option each stands for.
  const BOARD_FIELDS = ["clock", "ppb", "r1", "base", "center", "bw"];
  // The spur fields: their names in the address and their ids.
  const SPUR_FIELDS = [["phase_bits", "phase-bits"], ["loop_bw", "loop-bw"], ["spur_limit", "spur-limit"],
                       ["harmonics", "harmonics"], ["harmonic_dbc", "harmonic-dbc"], ["min_alias", "min-alias"]];
  // The alias chart: its samples across the band, and how far its offsets reach, Hz.
  const ALIAS_SAMPLES = 801;
  const ALIAS_REACH = 100000;
  // The search's fields: their names in the address, their ids, and the
  // sweep's option each stands for.
  const SEARCH_FIELDS = [["r1_range", "r1-range", "--r1-range"], ["ndiv_range", "ndiv-range", "--ndiv-range"],
                         ["pfd_range", "pfd-range", "--pfd-range"]];
  // The settling fields: their names in the address, their ids, and the
  // sweep's option each stands for.
  const SETTLE_FIELDS = [["settle", "settle", "--settle"], ["phase_margin", "phase-margin", "--phase-margin"]];
  // The settling plot's samples of the first step's error.
  const SETTLE_SAMPLES = 400;
  // The alternatives shown, and the most settings a search on the page may
  // weigh (some seconds in a worker): past it the search is cut short.
  const ALTERNATIVES = 5;
  const SEARCH_BUDGET = 2e8;

  const $ = (id) => document.getElementById(id);
  const field = $("desired");
  const plot = $("plot");
  const show = (id, text) => { $(id).textContent = text; };

  // ---- The address: read as the command reads its argument ----

  // Percent-decoding only: "+" stays a plus, and a "%" without two hex
  // digits after it stays as it is. The result is bytes, as a command
  // line's argument is.
  function percentDecode(text) {
    const utf8 = new TextEncoder().encode(text);
    const bytes = [];
    const hex = (c) => (c >= 48 && c <= 57) ? c - 48 : (c | 32) >= 97 && (c | 32) <= 102 ? (c | 32) - 87 : -1;
    for (let i = 0; i < utf8.length; i++) {
      if (utf8[i] === 37 && i + 2 < utf8.length && hex(utf8[i + 1]) >= 0 && hex(utf8[i + 2]) >= 0) {
        bytes.push(hex(utf8[i + 1]) * 16 + hex(utf8[i + 2]));
        i += 2;
      } else {
        bytes.push(utf8[i]);
      }
    }
    return new Uint8Array(bytes);
  }

  // The query's parameters in order, as [name, value bytes].
  function queryParameters() {
    const query = window.location.search.replace(/^\?/, "");
    if (query === "") return [];
    return query.split("&").map((part) => {
      const at = part.indexOf("=");
      const name = at < 0 ? part : part.slice(0, at);
      return [new TextDecoder().decode(percentDecode(name)), percentDecode(at < 0 ? "" : part.slice(at + 1))];
    });
  }

  // The first value of name in the address, as bytes, or null.
  function fromAddress(parameters, name) {
    const found = parameters.find(([key]) => key === name);
    return found ? found[1] : null;
  }

  // Writes the fields into the address: each non-empty one by its name, the
  // query's other parameters kept as they were.
  function keepInAddress(values) {
    const ours = new Set(["desired", "rule", "span", "hop", "layout", ...BOARD_FIELDS,
                          ...[...SPUR_FIELDS, ...SEARCH_FIELDS, ...SETTLE_FIELDS].map(([name]) => name)]);
    const query = window.location.search.replace(/^\?/, "");
    const kept = query === "" ? [] : query.split("&").filter((part) => {
      const name = part.split("=", 1)[0];
      return !ours.has(new TextDecoder().decode(percentDecode(name)));
    });
    const parts = Object.entries(values)
      .filter(([, value]) => value !== "")
      .map(([name, value]) => `${name}=${encodeURIComponent(value)}`);
    const search = [...parts, ...kept].join("&");
    const url = new URL(window.location.href);
    url.search = search === "" ? "" : "?" + search;
    try {
      window.history.replaceState(null, "", url);
    } catch (e) {
      // Some browsers refuse to change a file:// address; the plan still shows.
    }
  }

  // ---- The plot ----

  const svgNS = "http://www.w3.org/2000/svg";
  function svg(name, attributes, text) {
    const element = document.createElementNS(svgNS, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    if (text !== undefined) element.textContent = text;
    return element;
  }

  // Round values from low to high, about count of them: steps of 1, 2 or 5
  // times a power of ten.
  function roundTicks(low, high, count) {
    const rough = (high - low) / Math.max(count, 1);
    const power = 10 ** Math.floor(Math.log10(rough));
    const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= rough);
    const ticks = [];
    for (let k = Math.ceil(low / step); k * step <= high; k++) ticks.push(k * step);
    return { ticks, step };
  }

  // The alias chart: every order's alias offset (m = 2 to M, up to
  // ALIAS_REACH either side) across the DDS band, one line per order, the
  // loop bandwidth a shaded corridor around 0, and the plan's DDS output
  // dashed with its orders' offsets circled. A line breaks where it leaves
  // the chart or folds. The chart keeps, for the checks, the plan's nearest
  // alias as the sweep writes it and where each order's line crosses 0.
  // texts: the harmonics' and the loop bandwidth's fields.
  function drawAliases(p, b, q, options, alias, texts) {
    const section = $("alias-section");
    const chart = $("alias-chart");
    const harmonics = options ? Number(texts.harmonics) : 0;
    const data = alias && harmonics >= 2 ? p.aliasChart(b, q, options, harmonics, ALIAS_SAMPLES) : null;
    section.hidden = !data;
    chart.replaceChildren();
    if (!data) return;
    const width = 800, height = 330;
    const box = { left: 96, right: width - 10, top: 16, bottom: 290 };
    const { samples } = data;
    const low = samples[0].ddsout, high = samples[samples.length - 1].ddsout;
    const x = (hz) => box.left + (hz - low) / Math.max(high - low, 1) * (box.right - box.left);
    const y = (hz) => box.top + (ALIAS_REACH - hz) / (2 * ALIAS_REACH) * (box.bottom - box.top);
    chart.appendChild(svg("rect", { class: "frame", x: box.left, y: box.top, width: box.right - box.left,
                                    height: box.bottom - box.top }));
    const loop = texts.loopBw;
    if (loop !== "") {
      const bw = Math.min(Number(loop), ALIAS_REACH);
      chart.appendChild(svg("rect", { class: "corridor", x: box.left, y: y(bw), width: box.right - box.left,
                                      height: Math.max(y(-bw) - y(bw), 1) }));
    }
    for (const hz of roundTicks(-ALIAS_REACH, ALIAS_REACH, 4).ticks) {
      chart.appendChild(svg("line", { class: hz === 0 ? "zero" : "grid", x1: box.left, x2: box.right, y1: y(hz), y2: y(hz) }));
      chart.appendChild(svg("text", { class: "tick-label", x: box.left - 6, y: y(hz) + 4, "text-anchor": "end" },
                            `${hz / 1000} kHz`));
    }
    for (const hz of roundTicks(low, high, 4).ticks) {
      chart.appendChild(svg("line", { class: "tick", x1: x(hz), x2: x(hz), y1: box.bottom, y2: box.bottom + 5 }));
      chart.appendChild(svg("text", { class: "tick-label", x: x(hz), y: box.bottom + 18, "text-anchor": "middle" },
                                    `${hz} Hz`));
    }
    const crossings = {};
    for (let m = 2; m <= harmonics; m++) {
      let path = "", drawing = false;
      for (let i = 0; i < samples.length; i++) {
        const offset = samples[i].offsets[m - 2];
        const before = i > 0 ? samples[i - 1].offsets[m - 2] : null;
        const inside = Math.abs(offset) <= ALIAS_REACH;
        const folded = before !== null && Math.abs(offset - before) > ALIAS_REACH;
        if (inside && before !== null && !folded && Math.sign(offset) !== Math.sign(before) && Math.abs(before) <= ALIAS_REACH) {
          // Where the line crosses the carrier, between two samples.
          const share = before / (before - offset);
          (crossings[m] = crossings[m] || []).push(samples[i - 1].ddsout + share * (samples[i].ddsout - samples[i - 1].ddsout));
        }
        if (!inside) { drawing = false; continue; }
        path += `${drawing && !folded ? "L" : "M"}${x(samples[i].ddsout).toFixed(1)} ${y(offset).toFixed(1)}`;
        drawing = true;
      }
      if (path) chart.appendChild(svg("path", { class: "alias", d: path, "data-harmonic": String(m) }));
    }
    const planX = x(data.plan.ddsout);
    chart.appendChild(svg("line", { class: "desired", x1: planX, x2: planX, y1: box.top, y2: box.bottom }));
    data.plan.offsets.forEach((offset, i) => {
      if (Math.abs(offset) > ALIAS_REACH) return;
      chart.appendChild(svg("circle", { class: "plan-alias", cx: planX, cy: y(offset), r: 4, "data-harmonic": String(i + 2) },
                            undefined));
    });
    chart.dataset.nearestHarmonic = alias.harmonic;
    chart.dataset.nearestOffset = alias.offset;
    chart.dataset.planOffsets = JSON.stringify(data.plan.offsets);
    chart.dataset.crossings = JSON.stringify(crossings);
    chart.dataset.low = String(low);
    chart.dataset.high = String(high);
  }

  // How much a plot may weigh: the settings its plans weigh, as the module
  // estimates them (about 7 ns each, so a second or two at the most). The
  // nominal board's nearest rule over the 1 MHz span weighs about 5 * 10^7;
  // a board with r1 65535 near 2^31, 65,536 a plan.
  const PLOT_BUDGET = 2e8;

  // What the plot around desired asks of the module: the span's ends, a
  // column per pixel, and both rules, the chosen one's marking the spurs.
  function plotRequest(b, desired, spurOptions, span, nearest) {
    const width = Math.max(300, Math.round(plot.getBoundingClientRect().width) || 800);
    const box = { left: 96, right: width - 10, top: 24, bottom: 276 };
    const first = Math.min(Math.max(desired - span / 2, INT32_MIN), INT32_MAX - span);
    const rules = [["ordinary", false], ["nearest", true]].map(([name, rule]) =>
      ({ name, nearest: rule, options: rule === nearest ? spurOptions : null }));
    return { kind: "columns", b, first, last: first + span, count: box.right - box.left, rules, budget: PLOT_BUDGET,
             width, box, span, nearest, desired };
  }

  // The error of the plans over the span around desired by both rules, a
  // column per pixel spanning the errors of the plans it covers (those
  // outside the DDS band apart), a point where a column holds one plan; the
  // chosen rule's divider steps dashed, this plan circled, ticks at round
  // values. A rule whose plans would weigh more than the bound stops where
  // the bound is reached, and a note says so.
  function drawPlot(p, request, answer, current) {
    const { width, box, first, last, count, nearest, desired, span } = request;
    const spurOptions = request.rules[nearest ? 1 : 0].options;
    const height = 330;
    plot.setAttribute("viewBox", `0 0 ${width} ${height}`);
    const rules = answer;
    const columns = rules[nearest ? 1 : 0].columns;
    plot.replaceChildren();
    plot.dataset.state = "ready";
    plot.dataset.first = String(first);
    plot.dataset.last = String(last);
    plot.dataset.span = String(span);
    plot.appendChild(svg("rect", { class: "frame", x: box.left, y: box.top,
                                   width: box.right - box.left, height: box.bottom - box.top }));
    const x = (hz) => box.left + (hz - first) / (last - first + 1) * count;
    // Ticks along the frequencies, each label inside the plot.
    const xTicks = roundTicks(first, last, Math.floor(count / 120)).ticks;
    for (const hz of xTicks) {
      const at = x(hz);
      plot.appendChild(svg("line", { class: "tick", x1: at, x2: at, y1: box.bottom, y2: box.bottom + 5 }));
      const anchor = at - box.left < 40 ? "start" : box.right - at < 40 ? "end" : "middle";
      plot.appendChild(svg("text", { class: "tick-label", x: at, y: box.bottom + 18, "text-anchor": anchor }, `${hz}`));
    }
    // This plan's frequency on a row of its own, kept inside the plot.
    const desiredX = x(desired);
    const anchor = desiredX - box.left < 90 ? "start" : box.right - desiredX < 90 ? "end" : "middle";
    plot.appendChild(svg("line", { class: "desired", x1: desiredX, x2: desiredX, y1: box.top, y2: box.bottom + 24 }));
    plot.appendChild(svg("text", { x: desiredX, y: box.bottom + 40, "text-anchor": anchor }, `desired ${desired} Hz`));

    const planned = columns.filter((c) => c.inCount + c.outCount > 0);
    plot.dataset.columns = String(planned.length);
    let low = Math.min(0, current.error), high = Math.max(0, current.error);
    for (const rule of rules) {
      for (const c of rule.columns) {
        if (c.inCount) { low = Math.min(low, c.inLow); high = Math.max(high, c.inHigh); }
        if (c.outCount) { low = Math.min(low, c.outLow); high = Math.max(high, c.outHigh); }
      }
    }
    if (high === low) high = low + 1;
    const y = (error) => box.bottom - (error - low) / (high - low) * (box.bottom - box.top);
    // Grid lines at round errors, labelled where the range's ends leave room.
    for (const error of roundTicks(low, high, 5).ticks) {
      const at = y(error);
      plot.appendChild(svg("line", { class: error === 0 ? "zero" : "grid", x1: box.left, x2: box.right, y1: at, y2: at }));
      if (Math.abs(at - y(high)) > 14 && Math.abs(at - y(low)) > 14) {
        const text = p.shortDecimal(error);
        plot.appendChild(svg("text", { class: "tick-label", x: box.left - 6, y: at + 4, "text-anchor": "end" }, `${text} Hz`));
      }
    }
    // The error's range.
    const label = (value, text, kind) => plot.appendChild(
      svg("text", { class: kind, x: box.left - 6, y: y(value) + 4, "text-anchor": "end" }, text));
    label(high, `${p.fixed6(high)} Hz`, "range-high");
    label(low, `${p.fixed6(low)} Hz`, "range-low");

    // Each column a vertical stroke from its lowest error to its highest, at
    // least a pixel tall, or a point where it holds one plan; a rule's plans
    // outside the band in a colour of their own.
    let points = 0;
    // The nearest rule's first, so that the ordinary rule's, drawn over it,
    // shows where the two meet.
    for (const rule of [...rules].reverse()) {
      const strokes = { inside: [], outside: [] };
      rule.columns.forEach((c, i) => {
        const at = box.left + i + 0.5;
        const mark = (kind, lo, hi, alone) => {
          if (alone) {
            points++;
            plot.appendChild(svg("circle", { class: `point ${rule.name} ${kind}`, cx: at, cy: y(lo).toFixed(1), r: 2.5,
                                             "data-desired": String(c.desiredLast), "data-error": p.fixed6(lo) }));
            return;
          }
          const top = y(hi), bottom = Math.max(y(lo), top + 1);
          strokes[kind].push(`M${at} ${top.toFixed(1)}V${bottom.toFixed(1)}`);
        };
        const alone = c.inCount + c.outCount === 1;
        if (c.inCount) mark("inside", c.inLow, c.inHigh, alone);
        if (c.outCount) mark("outside", c.outLow, c.outHigh, alone);
      });
      for (const [kind, d] of Object.entries(strokes)) {
        if (d.length) plot.appendChild(svg("path", { class: `${rule.name} ${kind}`, d: d.join("") }));
      }
    }
    plot.dataset.points = String(points);

    // The divider steps: where a column's first divider is not the last of
    // the column before, or a column holds two. Labels that would crowd the
    // one before are left out, and so are the lines where they would come
    // closer than 8 pixels on average (the nearest rule's divider moves
    // nearly every hertz): the legend then says so.
    const stepped = [];
    let previous = null;
    columns.forEach((c, i) => {
      if (c.inCount + c.outCount === 0) return;
      if ((previous !== null && c.ndivFirst !== previous) || c.ndivFirst !== c.ndivLast) stepped.push(i);
      previous = c.ndivLast;
    });
    const steps = stepped.length;
    // Drawn only where they are 8 pixels apart on average and a divider
    // holds for 4 columns with plans: not where it moves every hertz.
    const drawSteps = steps * 8 <= count && steps * 4 <= planned.length;
    let labelEnd = -Infinity;
    for (const i of drawSteps ? stepped : []) {
      const at = (box.left + i + 0.5).toFixed(1);
      plot.appendChild(svg("line", { class: "step", x1: at, x2: at, y1: box.top - 4, y2: box.bottom }));
      const text = `ndiv ${columns[i].ndivLast}`;
      const half = text.length * 3.5;
      const middle = Math.min(Math.max(Number(at), half), width - half);
      if (middle - half > labelEnd + 8) {
        plot.appendChild(svg("text", { x: middle, y: box.top - 8, "text-anchor": "middle" }, text));
        labelEnd = middle + half;
      }
    }
    $("legend-steps").textContent = drawSteps ? "ndiv steps" : `ndiv steps (${steps}, too close to draw)`;
    plot.dataset.steps = String(steps);
    // The columns holding a plan whose in-loop spur is above the limit, as
    // a mark along the top of the frame, as tall as the share of the
    // column's plans that are above it (2 to 12 pixels): where every column
    // holds some, the marks still tell the columns apart.
    const marks = [];
    let spurPlans = 0;
    columns.forEach((c, i) => {
      spurPlans += c.spurCount;
      const share = c.spurCount / Math.max(1, c.inCount + c.outCount);
      if (c.spurCount) marks.push(`M${box.left + i + 0.5} ${box.top}v${(2 + 10 * share).toFixed(1)}`);
    });
    if (marks.length) plot.appendChild(svg("path", { class: "spur", d: marks.join("") }));
    plot.dataset.spurColumns = String(marks.length);
    plot.dataset.spurPlans = String(spurPlans);
    $("legend-spur").hidden = !(spurOptions && spurOptions.marked);
    // The shown setting's error: the board's plan, or the search's choice
    // (at its own r1) once one is shown.
    const mark = svg("circle", { class: "current", cx: desiredX, cy: y(current.error), r: 5 });
    mark.appendChild(svg("title", {}, `the shown setting's error, ${p.fixed6(current.error)} Hz`
      + (current.r1 === undefined ? "" : ` at r1 ${current.r1}`)));
    plot.appendChild(mark);
    plot.dataset.currentError = p.fixed6(current.error);
    // Where a rule stopped short of the span, the frequency it reached.
    const short = rules.filter((rule) => rule.planned < count);
    plot.dataset.cut = short.map((rule) => rule.name).join(" ");
    $("plot-note").textContent = short.map((rule) => {
      const reached = first + Math.floor((last - first + 1) * rule.planned / count) - 1;
      return `The ${rule.name} rule is drawn up to ${Math.max(reached, first)} Hz only: its plans over the whole span `
        + "would weigh too many settings on this board to make here.";
    }).join(" ");
  }

  // ---- The page ----

  const copyStatus = $("copy-status");
  async function copy(text, what) {
    try {
      if (navigator.clipboard && navigator.clipboard.writeText) {
        await navigator.clipboard.writeText(text);
      } else {
        const scratch = document.createElement("textarea");
        scratch.value = text;
        document.body.append(scratch);
        scratch.select();
        const copied = document.execCommand("copy");
        scratch.remove();
        if (!copied) throw new Error("refused");
      }
      copyStatus.textContent = `Copied ${what}.`;
    } catch (e) {
      copyStatus.textContent = `The browser did not let the page copy ${what}.`;
    }
  }

  // The sweep's first message, which the module gives without the sweep's
  // name; "standard input" is the list.

  // The page's fields, filled from the address: the desired frequency's
  // bytes, the board's and the spurs' fields, the rule and the plot's span,
  // and what the plan and the tables read of them.
  function pageFields(p) {
    const parameters = queryParameters();
    const boardInputs = Object.fromEntries(BOARD_FIELDS.map((name) => [name, $(name)]));
    // An empty board field is the nominal board's value, shown in grey.
    for (const [name, value] of Object.entries(p.nominal)) boardInputs[name].placeholder = value;
    const utf8 = new TextDecoder();
    const fields = { boardInputs };
    // The bytes from the address stand for the argument until the field is
    // edited, so that bytes no text holds reach the plan as they came.
    fields.desiredBytes = fromAddress(parameters, "desired");
    if (fields.desiredBytes && fields.desiredBytes.length === 0) fields.desiredBytes = null; // empty: the default plan
    field.value = fields.desiredBytes ? utf8.decode(fields.desiredBytes) : "";
    // A field's text: as the address gave it where that holds a CR or an
    // LF, which a text field drops (so "4%0A6" would read as 46) and the
    // sweep refuses, until the field is edited.
    const unshown = new Map();
    fields.unshown = unshown;
    const textOf = (input) => unshown.has(input) ? unshown.get(input) : input.value;
    fields.textOf = textOf;
    const fillFromAddress = (input, name) => {
      const bytes = fromAddress(parameters, name);
      if (!bytes || !bytes.length) return;
      const text = utf8.decode(bytes);
      input.value = text;
      if (/[\r\n]/.test(text)) unshown.set(input, text);
    };
    for (const name of BOARD_FIELDS) fillFromAddress(boardInputs[name], name);
    const spurInputs = Object.fromEntries(SPUR_FIELDS.map(([name, id]) => [name, $(id)]));
    fields.spurInputs = spurInputs;
    for (const [name] of SPUR_FIELDS) fillFromAddress(spurInputs[name], name);
    const searchInputs = Object.fromEntries(SEARCH_FIELDS.map(([name, id]) => [name, $(id)]));
    fields.searchInputs = searchInputs;
    for (const [name] of SEARCH_FIELDS) fillFromAddress(searchInputs[name], name);
    const settleInputs = Object.fromEntries(SETTLE_FIELDS.map(([name, id]) => [name, $(id)]));
    fields.settleInputs = settleInputs;
    for (const [name] of SETTLE_FIELDS) fillFromAddress(settleInputs[name], name);
    // layout=JSON, the board's registers, for the load words.
    const layoutInput = $("layout");
    fields.layoutInput = layoutInput;
    fillFromAddress(layoutInput, "layout");
    if (layoutInput.value !== "") $("load").open = true;
    // The layout's text, or "" for none; and the sweep's option that reads
    // it (the module gives it the file layout.json).
    fields.layoutText = () => textOf(layoutInput).trim() === "" ? "" : textOf(layoutInput);
    fields.layoutOptions = () => fields.layoutText() === "" ? [] : ["--layout", "layout.json"];
    if ([...BOARD_FIELDS.map((name) => boardInputs[name]), ...Object.values(spurInputs), ...Object.values(searchInputs)]
      .some((input) => input.value !== "")) {
      $("board").open = true;
    }
    // rule=nearest plans by the nearest rule.
    const rule = fromAddress(parameters, "rule");
    $("nearest").checked = rule !== null && utf8.decode(rule) === "nearest";
    // hop=1 makes the list's tables one divider's.
    const hopBytes = fromAddress(parameters, "hop");
    $("hop").checked = hopBytes !== null && utf8.decode(hopBytes) === "1";
    // span=HZ, one of the plot's spans; any other keeps the default.
    const spanBytes = fromAddress(parameters, "span");
    const spanAsked = spanBytes ? Number(utf8.decode(spanBytes)) : PLOT_SPAN_DEFAULT;
    $("span").value = String(PLOT_SPANS.includes(spanAsked) ? spanAsked : PLOT_SPAN_DEFAULT);
    fields.plotSpan = () => Number($("span").value);

    // The board of the fields: null for the nominal one (every field empty),
    // else the module's board or its message.
    fields.boardOfFields = () => BOARD_FIELDS.every((name) => textOf(boardInputs[name]) === "") ? null
      : p.board(BOARD_FIELDS.map((name) => textOf(boardInputs[name])));
    // The sweep's options for a board that the module took: each field one
    // value, which its reader has found to hold digits and a point only.
    fields.boardOptions = () => BOARD_FIELDS.filter((name) => textOf(boardInputs[name]) !== "")
      .flatMap((name) => [`--${name}`, textOf(boardInputs[name])]);
    // The spur fields as the module read them: null where all are empty,
    // else { bytes, marked } or { error }.
    fields.spurOptionsOfFields = () => {
      const texts = SPUR_FIELDS.map(([name]) => textOf(spurInputs[name]));
      if (texts.every((text) => text === "")) return null;
      const options = p.spurOptions(texts);
      return options.error ? options : { ...options, marked: texts[2] !== "" };
    };
    // The sweep's spur and alias columns for the CSV table, where the
    // fields hold them.
    // The loop bandwidth goes to the sweep only where a column uses it
    // (the spurs', or the aliases' level); beside the harmonics alone it
    // serves the chart.
    fields.spurTableOptions = () => {
      const uses = textOf(spurInputs.phase_bits) !== "" || textOf(spurInputs.harmonic_dbc) !== "";
      return [["--phase-bits", textOf(spurInputs.phase_bits)], ["--loop-bw", uses ? textOf(spurInputs.loop_bw) : ""],
              ["--harmonics", textOf(spurInputs.harmonics)], ["--harmonic-dbc", textOf(spurInputs.harmonic_dbc)]]
        .filter(([, value]) => value !== "").flat();
    };
    // The nearest rule's limits the fields hold (the spur limit where a
    // phase width and a loop give it one, the minimum alias offset), as the
    // sweep's options, for good spur options.
    fields.limitOptions = (options) => [
      ...(options.marked && textOf(spurInputs.loop_bw) !== "" && textOf(spurInputs.phase_bits) !== ""
        ? ["--max-loop-spur", textOf(spurInputs.spur_limit)] : []),
      ...(textOf(spurInputs.min_alias) !== "" ? ["--min-alias-offset", textOf(spurInputs.min_alias)] : [])];
    // The sweep's settling options of the fields, each one value, with the
    // loop bandwidth where columns (the tables' other options) lack it;
    // none without a tolerance.
    fields.settleOptions = (columns) => textOf(settleInputs.settle) === "" ? [] : [
      ...(columns.includes("--loop-bw") || textOf(spurInputs.loop_bw) === "" ? [] : ["--loop-bw", textOf(spurInputs.loop_bw)]),
      ...SETTLE_FIELDS.filter(([name]) => textOf(settleInputs[name]) !== "")
        .flatMap(([name, , option]) => [option, textOf(settleInputs[name])])];
    // The sweep's search options of the fields that hold one, each one value.
    fields.searchOptions = () => SEARCH_FIELDS.filter(([name]) => textOf(searchInputs[name]) !== "")
      .flatMap(([name, , option]) => [option, textOf(searchInputs[name])]);
    // The fields as the address keeps them.
    fields.addressValues = () => {
      const values = { desired: field.value };
      for (const name of BOARD_FIELDS) values[name] = textOf(boardInputs[name]);
      for (const [name] of SPUR_FIELDS) values[name] = textOf(spurInputs[name]);
      for (const [name] of SEARCH_FIELDS) values[name] = textOf(searchInputs[name]);
      for (const [name] of SETTLE_FIELDS) values[name] = textOf(settleInputs[name]);
      values.layout = textOf(layoutInput);
      values.rule = $("nearest").checked ? "nearest" : "";
      values.hop = $("hop").checked ? "1" : "";
      values.span = fields.plotSpan() === PLOT_SPAN_DEFAULT ? "" : String(fields.plotSpan());
      return values;
    };
    return fields;
  }

  // The report, the settings and the plot of the fields' plan: update()
  // shows them anew, plan() is what they show (null for none), askPlot()
  // draws the plot again.
  function reportView(p, fields) {
    const { spurInputs, textOf, boardOfFields, spurOptionsOfFields, plotSpan } = fields;
    let state = null; // what the report shows, for the copy buttons and a redraw
    let redraw = 0; // the frame the plot is drawn at
    let drawn = null; // the plot drawn last: its request, answer and state

    // The load words of setting q at r1 under the layout's text, with the
    // reader's or the sweep's words beside the box where it refuses them.
    function showLoadWords(r1, q) {
      const text = fields.layoutText();
      const words = text === "" || !q ? null : p.loadWords(text, r1, q.ndiv, q.ftw, q.desired);
      show("load-words", !words || words.error ? "—" : words.lines.join("\n"));
      show("layout-message", words && words.error ? "Load words: " + words.error : "");
    }
    fields.showLoadWords = showLoadWords;

    function clearSettings() {
      for (const id of ["ndiv", "ftw", "ftw-hex", "error-hz", "error-ppm", "spur-dds", "spur-loop", "alias-nearest"]) {
        show(id, "—");
      }
      showLoadWords(0, null);
      $("alias-section").hidden = true;
      const band = $("band");
      band.textContent = "—";
      delete band.dataset.inBand;
    }

    function update() {
      const b = boardOfFields();
      const message = $("message");
      const spurOptions = spurOptionsOfFields();
      show("board-message", b && b.error ? "Board: " + p.message(b.error)
        : spurOptions && spurOptions.error ? "Spurs: " + p.message(spurOptions.error) : "");
      if (b && b.error) {
        state = null;
        show("report", "");
        message.textContent = "No plan for this board: see its fields.";
        clearSettings();
        $("plot-figure").hidden = true;
        return;
      }
      const nearest = $("nearest").checked;
      const goodSpurs = spurOptions && !spurOptions.error ? spurOptions : null;
      const result = p.run(fields.desiredBytes, b, nearest, goodSpurs);
      show("report", result.out);
      const desired = p.desired(fields.desiredBytes);
      message.textContent = desired < 0 ? "Negative frequencies are rejected: synthplan writes nothing for them."
                                        : result.err.endsWith("\n") ? result.err.slice(0, -1) : result.err;
      const q = result.status === 0 ? p.plan(b, desired, nearest, goodSpurs) : null;
      state = q ? { b, desired, q, error: q.pllout - q.desired } : null;
      if (!q) {
        clearSettings();
        $("plot-figure").hidden = true;
        return;
      }
      const hex = "0x" + q.ftw.toString(16).toUpperCase().padStart(8, "0");
      show("ndiv", String(q.ndiv));
      show("ftw", q.ftw.toString());
      show("ftw-hex", hex);
      showLoadWords(p.boardR1(b), q);
      show("error-hz", p.fixed6(state.error));
      show("error-ppm", p.fixed6(state.error / q.desired * 1e6));
      const [dds, loop] = goodSpurs ? p.spurs(b, q, goodSpurs) : [null, null];
      const spurText = (spur, asked) => !asked ? "—" : spur ? `${spur.level} dBc at ${spur.offset} Hz` : "none";
      show("spur-dds", spurText(dds, goodSpurs !== null));
      show("spur-loop", spurText(loop, goodSpurs !== null && textOf(spurInputs.loop_bw) !== ""));
      const alias = goodSpurs ? p.aliases(b, q, goodSpurs) : null;
      show("alias-nearest", !alias ? "—" : `harmonic ${alias.harmonic} at ${alias.offset} Hz`
        + (alias.level ? `, ${alias.level} dBc at the output` : ""));
      drawAliases(p, b, q, goodSpurs, alias,
                  { harmonics: textOf(spurInputs.harmonics), loopBw: textOf(spurInputs.loop_bw) });
      const edges = p.band(b);
      const band = $("band");
      band.dataset.inBand = q.inBand ? "1" : "0";
      band.textContent = `ddsout, ${p.fixed6(q.ddsout)} Hz, is ${q.inBand ? "inside" : "outside"} the DDS band: `
        + `${edges.low} to ${edges.high} Hz (centre ${edges.center} kHz, width ${edges.width} kHz).`;
      $("plot-figure").hidden = false;
      state.spurOptions = goodSpurs;
      askPlot();
    }

    // The plot is made off the page's thread, the newest request only: an
    // edit shows its report at once, and the plot follows when it is made.
    // It is asked at the next frame, where the page lays itself out anyway,
    // not by forcing a layout inside the edit.
    const plots = offThread(p, true);
    function askPlot() {
      cancelAnimationFrame(redraw);
      const asked = state;
      plot.dataset.state = "making";
      show("plot-status", "Making the plot…");
      redraw = requestAnimationFrame(() => {
        if (state !== asked) return;
        const request = plotRequest(asked.b, asked.desired, asked.spurOptions, plotSpan(), $("nearest").checked);
        plots(request, (answer) => {
          if (state !== asked) return;
          drawn = { request, answer, asked };
          drawPlot(p, request, answer, asked);
          show("plot-status", "");
        });
      });
    }

    // Shows a search's setting (its plan q at r1, from choicePlan, and its
    // row's spur texts) in the report and the settings together, in place
    // of the board's own plan, and says which is shown.
    function showChoice(b, r1, q, spurTexts, shownText) {
      const error = q.pllout - q.desired;
      show("report", p.choiceReport(b, r1, q));
      $("message").textContent = "";
      show("shown-choice", shownText);
      // The same state, so that a plot on its way is still drawn, and the
      // plot already drawn marks this setting's error.
      if (state) Object.assign(state, { q, error, r1 });
      if (drawn && drawn.asked === state) drawPlot(p, drawn.request, drawn.answer, state);
      show("ndiv", String(q.ndiv));
      show("ftw", q.ftw.toString());
      show("ftw-hex", "0x" + q.ftw.toString(16).toUpperCase().padStart(8, "0"));
      showLoadWords(r1, q);
      show("error-hz", p.fixed6(error));
      show("error-ppm", p.fixed6(error / q.desired * 1e6));
      show("spur-dds", spurTexts.dds);
      show("spur-loop", spurTexts.loop);
      const edges = p.band(b);
      const band = $("band");
      band.dataset.inBand = q.inBand ? "1" : "0";
      band.textContent = `ddsout, ${p.fixed6(q.ddsout)} Hz, is ${q.inBand ? "inside" : "outside"} the DDS band: `
        + `${edges.low} to ${edges.high} Hz (centre ${edges.center} kHz, width ${edges.width} kHz).`;
    }

    return { update, askPlot, showChoice, plan: () => state };
  }

  // The search's best settings for the report's plan, made by the sweep
  // (--alternatives) in a worker, never on the page's thread; each can be
  // shown in the settings. update() asks anew.
  function alternativesView(p, fields, report) {
    const { searchInputs, spurInputs, textOf, boardOptions, spurOptionsOfFields, spurTableOptions, searchOptions } = fields;
    const searches = offThread(p, true, false);
    const section = $("alternatives-section");
    const table = $("alternatives");
    let asked = 0;
    const note = (text) => show("alternatives-note", text);

    // About how many settings the search weighs at most, as the module
    // estimates them from the r1 range field.
    const work = (b, desired) => p.searchSettings(b, textOf(searchInputs.r1_range), desired);

    function clear() {
      table.tHead.rows[0].replaceChildren();
      table.tBodies[0].replaceChildren();
      show("shown-choice", "");
      delete section.dataset.cut;
    }

    function update() {
      const mine = ++asked;
      clear();
      if (searchOptions().length === 0) {
        section.hidden = true;
        section.dataset.state = "ready";
        return;
      }
      section.hidden = false;
      const state = report.plan();
      section.dataset.state = "ready";
      if (!$("nearest").checked) {
        note("The search weighs the nearest rule's settings: tick the nearest rule.");
        return;
      }
      if (!state) {
        note("No plan to search for.");
        return;
      }
      const { b, desired } = state;
      const weighed = work(b, desired);
      if (weighed > SEARCH_BUDGET) {
        section.dataset.cut = "1";
        note(`Cut short: this search may weigh more than ${SEARCH_BUDGET.toExponential(0).replace("e+", "·10^")} `
          + "settings, too many for the page. Narrow the r1 range.");
        return;
      }
      const spurOptions = spurOptionsOfFields();
      const good = spurOptions && !spurOptions.error;
      const spurColumns = good ? spurTableOptions() : [];
      const limit = good ? fields.limitOptions(spurOptions) : [];
      const args = ["--nearest", ...boardOptions(), ...spurColumns, ...limit, ...searchOptions(),
                    "--alternatives", String(ALTERNATIVES), String(desired), String(desired)];
      section.dataset.state = "making";
      note("Searching…");
      searches({ kind: "sweeps", jobs: [args], input: "" }, (results) => {
        if (mine !== asked) return;
        section.dataset.state = "ready";
        if (!results) {
          note("This browser gives the page no worker, and the search is not run on the page's thread.");
          return;
        }
        showRows(b, desired, results[0]);
      });
    }

    function showRows(b, desired, result) {
      if (result.status !== 0) {
        note("Search: " + p.message(result.err));
        // Beside the fields too, as a board's or the spurs' message is,
        // where they have none of their own.
        if ($("board-message").textContent === "") show("board-message", "Search: " + p.message(result.err));
        return;
      }
      const { names, rows: cells } = p.table(result.out);
      const rows = cells.map((line) => Object.fromEntries(line.map((v, i) => [names[i], v])));
      const ownR1 = p.boardR1(b);
      const spurs = names.includes("spur_dbc");
      const columns = [["rank", "rank"], ["r1", "r1"], ["ndiv", "ndiv"], ["ftw", "ftw"], ["error_hz", "error, Hz"],
                       ["pfd", "PFD, Hz"],
                       ...(spurs ? [["spur_dds", "worst spur at the DDS"], ["spur_loop", "worst spur in the loop"]] : []),
                       ["show", "settings"]];
      const head = table.tHead.rows[0];
      for (const [, title] of columns) {
        const th = document.createElement("th");
        th.scope = "col";
        th.textContent = title;
        head.appendChild(th);
      }
      const spurText = (offset, level, asked) => !asked ? "—" : offset ? `${level} dBc at ${offset} Hz` : "none";
      const body = table.tBodies[0];
      // Why no setting was kept, as the sweep's line on standard error says.
      const none = p.fallbackReason(result.err);
      rows.forEach((row) => {
        const r1 = Number(row.r1 || ownR1);
        const cells = { ...row, r1: String(r1), pfd: p.pfd(b, r1, row.ftw),
                        spur_dds: spurText(row.spur_offset_hz, row.spur_dbc, spurs),
                        spur_loop: spurText(row.loop_spur_offset_hz, row.loop_spur_dbc,
                                            spurs && textOf(spurInputs.loop_bw) !== "") };
        const tr = document.createElement("tr");
        tr.dataset.rank = row.rank;
        for (const [name] of columns) {
          const td = document.createElement("td");
          if (name === "show") {
            const button = document.createElement("button");
            button.type = "button";
            button.textContent = "Show";
            button.setAttribute("aria-label", `Show alternative ${row.rank} in the settings`);
            button.addEventListener("click", () => {
              const q = p.choicePlan(b, r1, desired, Number(row.ndiv), row.ftw);
              if (!q) return;
              report.showChoice(b, r1, q, { dds: cells.spur_dds, loop: cells.spur_loop },
                                none ? `Shown: the board's ordinary plan at r1 ${r1}, as the sweep's row has it: the search keeps no setting.`
                                  : `Shown: alternative ${row.rank}, r1 ${r1}, of the search's settings.`);
              for (const other of body.rows) delete other.dataset.shown;
              tr.dataset.shown = "1";
            });
            td.appendChild(button);
          } else {
            td.textContent = cells[name];
          }
          tr.appendChild(td);
        }
        body.appendChild(tr);
      });
      note(none ? `No setting is kept: ${none}. The row is the board's ordinary plan at its own r1.`
        : `The ${rows.length} best of the settings the search keeps, nearest first.`);
      section.dataset.kept = none ? "0" : "1";
      // The report and the settings show what the sweep's row would be:
      // the best setting kept, or the fallback, the board's ordinary plan.
      const first = body.rows[0];
      if (first) first.querySelector("button").click();
    }

    return { update };
  }

  // The three tables of the list field, made by the sweep: update() asks
  // for them anew, listChanged() after the list field is edited.
  function tablesView(p, fields) {
    const { spurInputs, textOf, boardOfFields, boardOptions, spurOptionsOfFields, spurTableOptions } = fields;
    // The tables are made by the sweep in a worker of their own, so that no
    // edit waits for a long list: each edit asks again, the links are
    // disabled until the answer to the latest comes, and a line says so.
    // Where the browser gives the page no worker, the page makes them itself.
    const tables = offThread(p, false);
    let tablesAsked = 0;
    function setLink(id, url, ok) {
      const link = $(id);
      if (ok) {
        link.href = url;
        link.removeAttribute("aria-disabled");
      } else {
        link.removeAttribute("href");
        link.setAttribute("aria-disabled", "true");
      }
    }
    // The list's text, read from its field only when the list is edited: a
    // long one takes the browser a while to hand over.
    let listText = $("list").value;
    const TABLES = [["download-csv", "text/csv"], ["download-c", "text/x-c"], ["download-jsonl", "application/jsonl"]];
    let tableUrls = [];
    function updateTables() {
      // The list as text: the worker encodes it, off the page's thread.
      const list = listText;
      for (const url of tableUrls) if (url) URL.revokeObjectURL(url);
      tableUrls = [];
      for (const [id] of TABLES) setLink(id, null, false);
      const asked = ++tablesAsked;
      const b = boardOfFields();
      if (b && b.error) {
        // No table for a board the sweep would refuse; its fields say why.
        show("list-message", list.length ? "Board: " + p.message(b.error) : "");
        $("tables").dataset.state = "ready";
        return;
      }
      // One divider for the whole list takes the search's ranges but no
      // rule of its own; else the rule and, with the nearest, the search.
      const hop = $("hop").checked;
      const nearest = $("nearest").checked && !hop;
      const options = [...boardOptions(), ...(hop ? ["--hop", ...fields.searchOptions()] : []),
                       ...(nearest ? ["--nearest", ...fields.searchOptions()] : []), ...fields.layoutOptions()];
      // The CSV and JSON Lines tables take the spur columns where the fields
      // are good, and with the nearest rule every table takes the limit,
      // which picks its settings; the C table has no columns for the spurs.
      const spurOptions = spurOptionsOfFields();
      const good = spurOptions && !spurOptions.error;
      const spurColumns = good ? spurTableOptions() : [];
      const limits = good && (nearest || hop) ? fields.limitOptions(spurOptions) : [];
      const limit = limits.length ? [...spurColumns, ...limits] : null;
      // Each row's settling, in the CSV and JSON Lines tables; a hop table's C
      // header says its slowest step.
      const settle = fields.settleOptions(limit || spurColumns);
      let lines = 0;
      for (let at = list.indexOf("\n"); at >= 0; at = list.indexOf("\n", at + 1)) lines++;
      $("tables").dataset.state = "making";
      show("list-message", lines >= 10000 ? `Making the tables of ${lines} lines…` : "");
      const jobs = [["--list", "-", ...options, ...(limit || spurColumns), ...settle],
                    ["--format", "c", ...options, ...(limit || []), ...(hop ? settle : []), "--list", "-"],
                    ["--format", "jsonl", "--list", "-", ...options, ...(limit || spurColumns), ...settle]];
      // A search's tables are bounded as the alternatives are, by the
      // settings they may weigh, worked out with them off the page's thread.
      const work = (hop || nearest) && textOf(fields.searchInputs.r1_range) !== ""
        ? { b, r1Range: textOf(fields.searchInputs.r1_range), hop } : null;
      tables({ kind: "sweeps", jobs, input: list, layout: fields.layoutText(), work, budget: SEARCH_BUDGET },
             (results) => {
        if (asked !== tablesAsked) return;
        if (!Array.isArray(results)) {
          $("tables").dataset.cut = "1";
          $("tables").dataset.state = "ready";
          show("list-message", `Cut short: these tables may weigh more than ${SEARCH_BUDGET.toExponential(0).replace("e+", "·10^")} `
            + "settings, too many for the page. Narrow the r1 range or shorten the list.");
          showHop({ status: 1 });
          askSettle(asked, null);
          return;
        }
        delete $("tables").dataset.cut;
        showTables(list, results);
        askSettle(asked, settle.length ? results[0] : null);
      });
    }
    // The first step's error against time, from the CSV table's first two
    // rows: its size (the outputs' difference) and its settling time, the
    // curve worked out off the page's thread.
    function askSettle(asked, csv) {
      const figure = $("settle-figure");
      const rows = csv && csv.status === 0 && csv.summary ? csv.summary.first : [];
      if (rows.length < 2 || rows[1].settle_us === undefined) {
        figure.hidden = true;
        return;
      }
      const loopBw = Number(textOf(spurInputs.loop_bw));
      const margin = textOf(fields.settleInputs.phase_margin) === "" ? 45 : Number(textOf(fields.settleInputs.phase_margin));
      const step = Number(rows[1].pllout_hz) - Number(rows[0].pllout_hz);
      const settleS = Number(rows[1].settle_us) / 1e6;
      const untilS = Math.max(1.5 * settleS, 4 / (2 * Math.PI * loopBw));
      const request = { kind: "settle", loopBw, margin, step, untilS, count: SETTLE_SAMPLES };
      tables(request, (errors) => {
        if (asked !== tablesAsked) return;
        drawSettle(errors, { ...request, settleUs: rows[1].settle_us, tolerance: Number(textOf(fields.settleInputs.settle)),
                             relock: rows[1].relock === "1" });
      });
    }
    // The curve of errors (Hz) at count times from 0 to untilS, the
    // tolerance a band about 0 and the table's settling time a dashed line;
    // the figure keeps, for the checks, the time and the tolerance it drew.
    function drawSettle(errors, { untilS, count, settleUs, tolerance, relock, step }) {
      const figure = $("settle-figure");
      const chart = $("settle-plot");
      chart.replaceChildren();
      figure.hidden = !errors;
      if (!errors) return;
      const width = 800, height = 330;
      const box = { left: 96, right: width - 10, top: 16, bottom: 290 };
      // The error on a scale of tenfold steps of the tolerance, so that the
      // step and its last hundredths both show: sign(e) log10(1 + |e| / T).
      const scaled = (hz) => Math.sign(hz) * Math.log10(1 + Math.abs(hz) / tolerance);
      const most = Math.max(...errors.map(Math.abs), tolerance);
      const reach = scaled(most) * 1.05;
      const x = (s) => box.left + s / untilS * (box.right - box.left);
      const y = (hz) => box.top + (reach - scaled(hz)) / (2 * reach) * (box.bottom - box.top);
      chart.appendChild(svg("rect", { class: "frame", x: box.left, y: box.top, width: box.right - box.left,
                                      height: box.bottom - box.top }));
      chart.appendChild(svg("rect", { class: "corridor", x: box.left, y: y(tolerance), width: box.right - box.left,
                                      height: Math.max(y(-tolerance) - y(tolerance), 1) }));
      // 0 unlabelled, between the tolerance's two labels.
      chart.appendChild(svg("line", { class: "zero", x1: box.left, x2: box.right, y1: y(0), y2: y(0) }));
      for (let k = 0; tolerance * 10 ** k <= most * (1 + 1e-9); k++) {
        for (const hz of [tolerance * 10 ** k, -tolerance * 10 ** k]) {
          chart.appendChild(svg("line", { class: "grid", x1: box.left, x2: box.right, y1: y(hz), y2: y(hz) }));
          chart.appendChild(svg("text", { class: "tick-label", x: box.left - 6, y: y(hz) + 4, "text-anchor": "end" },
                                `${p.shortDecimal(hz)} Hz`));
        }
      }
      for (const us of roundTicks(0, untilS * 1e6, 5).ticks) {
        chart.appendChild(svg("line", { class: "tick", x1: x(us / 1e6), x2: x(us / 1e6), y1: box.bottom, y2: box.bottom + 5 }));
        chart.appendChild(svg("text", { class: "tick-label", x: x(us / 1e6), y: box.bottom + 18, "text-anchor": "middle" },
                              `${p.shortDecimal(us)} µs`));
      }
      const path = errors.map((e, i) => `${i ? "L" : "M"}${x(untilS * i / (count - 1)).toFixed(1)} ${y(e).toFixed(1)}`).join("");
      chart.appendChild(svg("path", { class: "alias", d: path }));
      const settleX = x(Number(settleUs) / 1e6);
      chart.appendChild(svg("line", { class: "desired", x1: settleX, x2: settleX, y1: box.top, y2: box.bottom,
                                      "stroke-dasharray": "4 3" }));
      chart.appendChild(svg("title", {}, `The first step, ${p.shortDecimal(step)} Hz, settles within ${tolerance} Hz `
        + `in ${settleUs} µs` + (relock ? " (it reloads a divider: the linear model's estimate)." : ".")));
      Object.assign(chart.dataset, { settleUs, tolerance: String(tolerance), lastError: String(errors[errors.length - 1]),
                                     firstError: String(errors[0]) });
    }
    function showTables(list, results) {
      tableUrls = results.map((r, i) => r.status === 0 ? URL.createObjectURL(new Blob([r.out], { type: TABLES[i][1] })) : null);
      TABLES.forEach(([id], i) => setLink(id, tableUrls[i], results[i].status === 0));
      const failed = results.find((r) => r.status !== 0);
      // An empty list makes no C table, and the message says why.
      show("list-message", failed ? p.message(failed.err) : "");
      showHop(results[0]);
      $("tables").dataset.state = "ready";
    }
    // One divider's summary from its CSV table: the divider, the worst
    // error (the row missed most, as its six decimals say) and the most a
    // step misses its own by.
    function showHop(csv) {
      const summary = $("hop-summary");
      for (const key of ["r1", "ndiv", "worst", "stepMost"]) delete summary.dataset[key];
      if (!$("hop").checked || csv.status !== 0 || !csv.summary) {
        summary.textContent = "";
        return;
      }
      const { count, first, most } = csv.summary;
      const r1 = first[0].r1 !== undefined ? first[0].r1 : String(p.boardR1(boardOfFields()));
      const ndiv = first[0].ndiv;
      const worst = most.error_hz;
      const step = most.step_error_hz;
      Object.assign(summary.dataset, { r1, ndiv, worst, stepMost: step || "" });
      summary.textContent = `One divider for the ${count} frequencies: r1 ${r1}, ndiv ${ndiv}; the worst error `
        + `${worst} Hz` + (step ? `; a step misses its own by at most ${step.startsWith("-") ? step.slice(1) : step} Hz.` : ".");
    }

    return { update: updateTables, listChanged: () => { listText = $("list").value; updateTables(); } };
  }

  // The fit of counter readings: a fitted clock fills the clock field, and
  // changed() shows its board.
  function calibrationView(p, fields, changed) {
    const { boardInputs, unshown, boardOfFields } = fields;
    // The clock a reading gives fills the clock field (and empties the ppb
    // one, which cannot stand beside it), and the board follows.
    $("cal-fit").addEventListener("click", () => {
      const b = boardOfFields();
      const result = $("cal-result");
      show("cal-warning", "");
      if (b && b.error) {
        show("cal-warning", "Board: " + p.message(b.error));
        result.textContent = "";
        return;
      }
      const fit = p.calibrate(b, $("cal-readings").value, $("nearest").checked);
      if (fit.error) {
        result.textContent = "";
        show("cal-warning", "Calibrate: " + fit.error);
        return;
      }
      const whole = fit.fitted / 1000n, thousandths = fit.fitted % 1000n;
      const clock = `${whole}.${thousandths.toString().padStart(3, "0")}`;
      boardInputs.clock.value = clock;
      boardInputs.ppb.value = "";
      unshown.delete(boardInputs.clock);
      unshown.delete(boardInputs.ppb);
      // The sweep's summary, as a sentence: the clock field now holds it.
      result.textContent = fit.summary;
      show("cal-warning", fit.warnings);
      changed();
    });
  }

  function start(p) {
    const fields = pageFields(p);
    const reportOnly = reportView(p, fields);
    const alternatives = alternativesView(p, fields, reportOnly);
    // The report and, after it, the search's alternatives of its plan.
    const report = { ...reportOnly, update: () => { reportOnly.update(); alternatives.update(); } };
    const tables = tablesView(p, fields);
    const { boardInputs, spurInputs, searchInputs, unshown, addressValues } = fields;
    report.update();
    tables.update();
    field.addEventListener("input", () => {
      // An emptied field is the command with no argument: the default plan.
      fields.desiredBytes = field.value === "" ? null : new TextEncoder().encode(field.value);
      report.update();
      keepInAddress(addressValues());
    });
    for (const input of Object.values(fields.settleInputs)) {
      input.addEventListener("input", () => {
        unshown.delete(input);
        tables.update();
        keepInAddress(addressValues());
      });
    }
    for (const input of [...BOARD_FIELDS.map((name) => boardInputs[name]), ...Object.values(spurInputs),
                         ...Object.values(searchInputs)]) {
      input.addEventListener("input", () => {
        unshown.delete(input);
        report.update();
        tables.update();
        keepInAddress(addressValues());
      });
    }
    $("span").addEventListener("change", () => {
      report.update();
      keepInAddress(addressValues());
    });
    $("nearest").addEventListener("change", () => {
      report.update();
      tables.update();
      keepInAddress(addressValues());
    });
    $("list").addEventListener("input", tables.listChanged);
    fields.layoutInput.addEventListener("input", () => {
      unshown.delete(fields.layoutInput);
      report.update();
      tables.update();
      keepInAddress(addressValues());
    });
    $("hop").addEventListener("change", () => {
      tables.update();
      keepInAddress(addressValues());
    });
    calibrationView(p, fields, () => {
      report.update();
      tables.update();
      keepInAddress(addressValues());
    });
    const plan = report.plan;
    $("copy-report").addEventListener("click", () => copy($("report").textContent, "the report"));
    $("copy-ftw").addEventListener("click", () => plan() && copy(plan().q.ftw.toString(), "ftw"));
    $("copy-ftw-hex").addEventListener("click", () => plan() && copy($("ftw-hex").textContent, "ftw in hexadecimal"));
    window.addEventListener("resize", () => plan() && report.askPlot());
    $("plan-form").addEventListener("submit", (event) => event.preventDefault());
  }

  // What the page asks of the module off its own thread: the sweeps of jobs
  // (each its arguments) over input, a text, for the tables; or the error
  // columns of a plot by each of its rules.
  //
  // What the page shows of a CSV table, made beside the tables so that the
  // page's thread never reads a long one: its rows' count, its first two
  // rows by column name, and of each of the error columns the value
  // farthest from 0 as written.
  function tableSummary(p, out) {
    const table = p.table(out);
    if (!table) return null;
    const { names, rows } = table;
    const byName = (row) => Object.fromEntries(row.map((v, i) => [names[i], v]));
    const most = (name) => {
      const index = names.indexOf(name);
      let best = null;
      if (index >= 0) {
        for (const row of rows) {
          const text = row[index];
          if (text !== "" && (best === null || Math.abs(Number(text)) > Math.abs(Number(best)))) best = text;
        }
      }
      return best;
    };
    return { count: rows.length, first: rows.slice(0, 2).map(byName), most: { error_hz: most("error_hz"),
             step_error_hz: most("step_error_hz") } };
  }

  function serve(p, request) {
    if (request.kind === "settle") {
      return p.stepError(request.loopBw, request.margin, request.step, request.untilS, request.count);
    }
    if (request.kind === "sweeps") {
      // Tables of a search over more than the budget are not made.
      if (request.work && p.listSettings(request.work.b, request.work.r1Range, request.input, request.work.hop)
          > request.budget) {
        return { cut: true };
      }
      const bytes = new TextEncoder().encode(request.input);
      const results = request.jobs.map((args) => p.sweep(args, bytes, request.layout));
      results[0].summary = results[0].status === 0 ? tableSummary(p, results[0].out) : null;
      return results;
    }
    return request.rules.map(({ name, nearest, options }) => ({ name,
      ...p.errorColumns(request.b, request.first, request.last, request.count, nearest, options, request.budget) }));
  }

  // Answers requests (serve's) in a worker that has the module of its own,
  // calling done with each answer; on the page's thread where no worker can
  // be made or the worker fails (or, where onPageThread is false, calling
  // done with null instead). Where latestOnly, a request that comes
  // while another is still being answered ends that one (its worker is
  // stopped and a new one made): only the newest answer is wanted.
  function offThread(p, latestOnly, onPageThread = true) {
    const source = [
      `const synthplanModuleBase64 = ${JSON.stringify(synthplanModuleBase64)};`,
      synthplanLoad.toString(), tableSummary.toString(), serve.toString(),
      `const ready = synthplanLoad(synthplanModuleBase64);
       onmessage = ({ data: { id, request } }) => ready.then((p) => {
         const result = serve(p, request);
         postMessage({ id, result }, request.kind === "sweeps" && Array.isArray(result) ? result.map((r) => r.out.buffer) : []);
       }).catch(() => postMessage({ id, failed: true }));`,
    ].join("\n");
    let url = null;
    let worker = null;
    const waiting = new Map();
    let next = 0;
    // Without a worker, answered here, or with null where the work must
    // never hold up the page.
    const here = ({ request, done }) => done(onPageThread ? serve(p, request) : null);
    function begin() {
      try {
        url = url || URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
        worker = new Worker(url);
      } catch (e) {
        worker = null;
        return;
      }
      worker.onmessage = ({ data: { id, result, failed } }) => {
        const asked = waiting.get(id);
        waiting.delete(id);
        if (asked) failed ? here(asked) : asked.done(result);
      };
      // A worker that fails hands what it was asked back to the page.
      worker.onerror = () => {
        worker = null;
        for (const asked of waiting.values()) here(asked);
        waiting.clear();
      };
    }
    begin();
    return (request, done) => {
      if (worker && latestOnly && waiting.size) {
        worker.terminate();
        waiting.clear();
        begin();
      }
      if (worker) {
        const id = next++;
        waiting.set(id, { request, done });
        worker.postMessage({ id, request });
      } else {
        here({ request, done });
      }
    };
  }

  synthplanLoad(synthplanModuleBase64).then((p) => {
    start(p);
    document.documentElement.dataset.state = "ready";
  }).catch((error) => {
    $("message").textContent = `The plan module did not load: ${error}`;
    document.documentElement.dataset.state = "failed";
  });
})();
