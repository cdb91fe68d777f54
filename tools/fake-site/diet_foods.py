#!/usr/bin/env python3
"""Writes the fake site's food table (data/diet/foods.json) from the installed IFCT 2017 foods document.

The table is shaped as the site serves it: "keys" (energy, the four macronutrients, then the micronutrient keys)
and "foods" with an integer "id", "name", "category" and "n", one value per key per 100 g. A value the source
table lacks stays null (the application counts it as 0). Ids are 1000 plus the food's place in the document, so
they stay put while the document keeps its order.

Usage: tools/fake-site/diet_foods.py   (from anywhere)
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
SOURCE = ROOT / "assets/data/foods.json"
OUT = ROOT / "tools/fake-site/data/diet/foods.json"

MAIN = ["kcal", "protein_g", "carbs_g", "fat_g", "fibre_g"]
MICRO = [
    "calcium_mg", "iron_mg", "magnesium_mg", "phosphorus_mg", "potassium_mg", "zinc_mg", "selenium_ug",
    "copper_mg", "manganese_mg", "iodine_ug", "chromium_ug", "molybdenum_ug", "vit_a_ug", "vit_c_mg", "vit_d_ug",
    "vit_e_mg", "vit_k_ug", "vit_b1_mg", "vit_b2_mg", "vit_b3_mg", "vit_b5_mg", "vit_b6_mg", "vit_b7_ug",
    "vit_b9_ug", "vit_b12_ug", "omega3_g", "omega6_g", "sodium_mg",
]
KEYS = MAIN + MICRO

# Whole categories, and the foods kept of the categories that list many varieties of one food.
WHOLE = {
    "Cereals and Millets", "Grain Legumes", "Green Leafy Vegetables", "Fruits", "Milk and Milk Products",
    "Roots and Tubers", "Edible Oils and Fats", "Sugars", "Mushrooms",
}
SOME = {
    "Other Vegetables": lambda n: not (n.startswith("Brinjal-")),
    "Nuts and Oil Seeds": lambda n: not n.startswith("Arecanut"),
    "Condiments and Spices": lambda n: not n.startswith("Chillies, green-"),
    "Egg and Egg Products": lambda n: n in {"Egg, poultry, whole, raw", "Egg, poultry, whole, boiled",
                                           "Egg, poultry, omlet", "Egg, poultry, white, boiled"},
    "Miscellaneous Foods": lambda n: n == "Coconut Water",
}


def main() -> None:
    doc = json.loads(SOURCE.read_text(encoding="utf-8"))
    seen = set()
    foods = []
    for place, food in enumerate(doc["foods"]):
        name, category, values = food["n"], food["c"], food["v"]
        keep = category in WHOLE or (category in SOME and SOME[category](name))
        # Every food of the table has its energy; names are unique, as the menus name foods.
        if not keep or name in seen or "kcal" not in values:
            continue
        seen.add(name)
        foods.append({"id": 1000 + place, "name": name, "category": category,
                      "n": [values.get(k) for k in KEYS]})
    OUT.parent.mkdir(parents=True, exist_ok=True)
    with OUT.open("w", encoding="utf-8") as f:
        f.write('{\n  "keys": ' + json.dumps(KEYS) + ',\n  "foods": [\n')
        f.write(",\n".join("    " + json.dumps(x, ensure_ascii=False) for x in foods))
        f.write("\n  ]\n}\n")
    print(f"{OUT.relative_to(ROOT)}: {len(foods)} foods")


if __name__ == "__main__":
    main()
