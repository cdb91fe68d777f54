// The converter's rules on a few rows shaped like the tables': units corrected per table, values above their
// ceiling left out and reported, missing values kept missing. Run: node --test tools/foods/
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const test = require('node:test');
const {convert, tableRows, readCeilings, readGroupCeilings, reportText, unitOf} = require('./convert.js');

const COLUMNS = ['code', 'name', 'grup', 'enerc', 'protcnt', 'fatce', 'choavldf', 'fibtg', 'ca', 'fe', 'mg', 'p', 'k',
    'zn', 'se', 'cu', 'mn', 'cr', 'mo', 'retol', 'cartbeq', 'vitc', 'vitd', 'vite', 'vitk', 'thia', 'ribf', 'nia',
    'pantac', 'vitb6c', 'biot', 'folsum', 'f18d3n3', 'f18d2cn6', 'na'];

// A table in the package's layout ("Name; code" headers, every amount in grams) with the given rows; columns a row
// does not name are 0, as the package writes an unmeasured value.
function table(...rows) {
    const quote = (s) => `"${String(s).replace(/"/g, '""')}"`;
    const lines = [COLUMNS.map((c) => quote(`Column ${c}; ${c}`)).join(',')];
    for (const r of rows) lines.push(COLUMNS.map((c) => quote(r[c] ?? 0)).join(','));
    return tableRows(lines.join('\r\n') + '\r\n');
}

const CEILINGS = readCeilings(path.join(__dirname, 'ceilings.json'));
const GROUP_CEILINGS = readGroupCeilings(path.join(__dirname, 'ceilings.json'));

function food(result, name) {
    return result.foods.find((f) => f.n === name);
}

test('vitamin B6 and biotin of the fish tables and of egg white are read in their own units', () => {
    const rows = table(
        {code: 'P017', name: 'Hilsa', grup: 'Marine Fish', enerc: 1080, protcnt: 21.8, fatce: 18.5, vitb6c: 0.12,
            biot: 0.002875, thia: 0.00001},
        {code: 'Q006', name: 'Oyster', grup: 'Marine Shellfish', enerc: 300, vitb6c: 0.104, biot: 0.001612},
        {code: 'S006', name: 'Rohu', grup: 'Fresh Water Fish and Shellfish', enerc: 400, vitb6c: 0.24},
        {code: 'M002', name: 'Egg, poultry, white, raw', grup: 'Egg and Egg Products', enerc: 200, vitb6c: 0.00436},
        {code: 'M001', name: 'Egg, poultry, whole, raw', grup: 'Egg and Egg Products', enerc: 600, vitb6c: 0.00016,
            biot: 0.00001824},
        {code: 'O021', name: 'Sheep, liver', grup: 'Animal Meat', enerc: 500, vitb6c: 0.00045, biot: 0.000206});
    const r = convert(rows, CEILINGS);
    assert.deepEqual(food(r, 'Hilsa').v,
        {kcal: 258.1, protein_g: 21.8, fat_g: 18.5, vit_b1_mg: 0.01, vit_b6_mg: 0.12, vit_b7_ug: 2.875});
    assert.equal(food(r, 'Oyster').v.vit_b6_mg, 0.104);
    assert.equal(food(r, 'Oyster').v.vit_b7_ug, 1.612);
    assert.equal(food(r, 'Rohu').v.vit_b6_mg, 0.24);
    assert.equal(food(r, 'Egg, poultry, white, raw').v.vit_b6_mg, 0.004);
    // The other tables keep the package's units.
    assert.equal(food(r, 'Egg, poultry, whole, raw').v.vit_b6_mg, 0.16);
    assert.equal(food(r, 'Egg, poultry, whole, raw').v.vit_b7_ug, 18.24);
    assert.equal(food(r, 'Sheep, liver').v.vit_b7_ug, 206);
    assert.deepEqual(r.leftOut, []);
    assert.equal(r.fixed.size, 2);
});

test('a value above its ceiling or below 0 is left out and reported, the rest of the food kept', () => {
    const rows = table(
        // A fish figure outside the fish tables is not corrected: 120 mg of vitamin B6 is not credible.
        {code: 'O032', name: 'Beef, liver', grup: 'Animal Meat', enerc: 560, protcnt: 19.9, biot: 0.001744,
            vitb6c: 0.12, fe: 0.0066},
        {code: 'E001', name: 'Apple, big', grup: 'Fruits', enerc: 240, mo: 0.000839, k: -0.1, vitc: 0.005});
    const r = convert(rows, CEILINGS);
    const liver = food(r, 'Beef, liver').v;
    assert.equal(liver.iron_mg, 6.6);
    assert.equal(liver.protein_g, 19.9);
    assert.ok(!('vit_b7_ug' in liver) && !('vit_b6_mg' in liver));
    const apple = food(r, 'Apple, big').v;
    assert.equal(apple.vit_c_mg, 5);
    assert.ok(!('molybdenum_ug' in apple) && !('potassium_mg' in apple));
    assert.deepEqual(r.leftOut.map((l) => [l.code, l.key, l.amount, l.ceiling]), [
        ['O032', 'vit_b6_mg', 120, 5], ['O032', 'vit_b7_ug', 1744, 250],
        ['E001', 'potassium_mg', -100, 5000], ['E001', 'molybdenum_ug', 839, 500]]);

    const report = reportText(r, 'the tables', unitOf);
    assert.match(report, /\| O032 \| Beef, liver \| vit_b7_ug \| 1744 µg \| 250 µg \|/);
    assert.match(report, /\| E001 \| Apple, big \| molybdenum_ug \| 839 µg \| 500 µg \|/);
    assert.match(report, /fish and shellfish tables: .*: 0 values divided by 1000/);
});

test('vitamin D above a trace is left out of plant foods, not of mushrooms, fish or eggs', () => {
    const rows = table(
        {code: 'G030', name: 'Pippali', grup: 'Condiments and Spices', enerc: 1400, vitd: 0.000118, fe: 0.01},
        {code: 'E055', name: 'Pomegranate, maroon seeds', grup: 'Fruits', enerc: 300, vitd: 0.000109},
        {code: 'C033', name: 'Spinach', grup: 'Green Leafy Vegetables', enerc: 100, vitd: 0.00000026},
        {code: 'J004', name: 'Oyster mushroom, dried', grup: 'Mushrooms', enerc: 1200, vitd: 0.000109},
        {code: 'P017', name: 'Hilsa', grup: 'Marine Fish', enerc: 1080, vitd: 0.00000598},
        {code: 'M014', name: 'Egg, quial, whole, raw', grup: 'Egg and Egg Products', enerc: 650, vitd: 0.00000572});
    const r = convert(rows, CEILINGS, GROUP_CEILINGS);
    assert.ok(!('vit_d_ug' in food(r, 'Pippali').v));
    assert.equal(food(r, 'Pippali').v.iron_mg, 10);
    assert.ok(!('vit_d_ug' in food(r, 'Pomegranate, maroon seeds').v));
    assert.equal(food(r, 'Spinach').v.vit_d_ug, 0.26);
    assert.equal(food(r, 'Oyster mushroom, dried').v.vit_d_ug, 109);
    assert.equal(food(r, 'Hilsa').v.vit_d_ug, 5.98);
    assert.equal(food(r, 'Egg, quial, whole, raw').v.vit_d_ug, 5.72);
    assert.deepEqual(r.leftOut.map((l) => [l.code, l.key, l.amount, l.ceiling]),
        [['G030', 'vit_d_ug', 118, 1], ['E055', 'vit_d_ug', 109, 1]]);
    const report = reportText(r, 'the tables', unitOf, GROUP_CEILINGS);
    assert.match(report, /\| G030 \| Pippali \| vit_d_ug \| 118 µg \| 1 µg \(plant foods other than mushrooms\) \|/);
    assert.match(report, /## Ceiling of vit_d_ug for plant foods other than mushrooms\n\n1 µg per 100 g .*IOM/);
});

test('a nutrient the tables do not give stays missing, never 0; a measured 0 stays 0', () => {
    const rows = table(
        {code: 'T006', name: 'Mustard oil', grup: 'Edible Oils and Fats', enerc: 0, fatce: 100, f18d3n3: 11.6},
        {code: 'I001', name: 'Jaggery, cane', grup: 'Sugars', enerc: 1480, choavldf: 84.87, protcnt: 0.4},
        {code: 'I002', name: 'Sugarcane, juice', grup: 'Sugars', enerc: 242, choavldf: 13.11, fibtg: 0.56});
    const r = convert(rows, CEILINGS);
    // The oils table gives no protein, carbohydrate or fibre; the energy comes from the fat.
    assert.deepEqual(food(r, 'Mustard oil').v, {kcal: 884.3, fat_g: 100, omega3_g: 11.6});
    // The sugars table gives fibre, so jaggery's 0 is a measured 0; no sugar carries fat.
    assert.deepEqual(food(r, 'Jaggery, cane').v, {kcal: 353.7, protein_g: 0.4, carbs_g: 84.87, fibre_g: 0});
    assert.deepEqual(food(r, 'Sugarcane, juice').v, {kcal: 57.8, protein_g: 0, carbs_g: 13.11, fibre_g: 0.56});
    assert.deepEqual(Object.keys(r.labels), ['omega3_g']);
    assert.ok(r.notGiven.includes('Edible Oils and Fats|protein_g') && r.notGiven.includes('Sugars|fat_g'));
    assert.match(reportText(r, 'the tables', unitOf), /- Edible Oils and Fats: carbs_g/);
});

test('every key the converter writes has a ceiling with its source', () => {
    const rows = table({code: 'X001', name: 'Everything', grup: 'Test', enerc: 100,
        ...Object.fromEntries(COLUMNS.slice(4).map((c) => [c, 0.001]))});
    assert.doesNotThrow(() => convert(rows, CEILINGS));
    const {iron_mg, ...withoutIron} = CEILINGS;
    assert.ok(iron_mg > 0);
    assert.throws(() => convert(table({code: 'X002', name: 'Iron', grup: 'Test', enerc: 100, fe: 0.001}), withoutIron),
        /no ceiling for iron_mg/);
});
