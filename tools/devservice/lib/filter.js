'use strict';
// Reads the "filter" query of the list and export calls: "filter[key]=value" gives a value,
// "filter[key]" alone (no "=") or an empty value gives nothing, "filter[key][]=v" repeated
// gives a list.
function parseFilter(searchParams) {
    const filter = {};
    for (const [name, value] of searchParams) {
        const list = /^filter\[([^\]]+)\]\[\]$/.exec(name);
        if (list) {
            (filter[list[1]] = filter[list[1]] || []).push(value);
            continue;
        }
        const single = /^filter\[([^\]]+)\]$/.exec(name);
        if (single && value !== '') filter[single[1]] = value;
    }
    return filter;
}

module.exports = { parseFilter };
