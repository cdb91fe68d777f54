#!/usr/bin/env python3
"""Writes assets/data/yoga.json, the yoga and breathing knowledge document, from the content below.

Kept as a script so the document's shape stays regular (every member present, keys in one order); edit the
content here and run the script again.
"""
import json
import os
import sys


def phase(do, secs, side=None, pulse=None, style=None):
    p = {"do": do, "secs": secs}
    if side:
        p["side"] = side
    if pulse:
        p["pulse"] = pulse
    if style:
        p["style"] = style
    return p


def breath(key, name, sanskrit, benefit, group, minutes, cues, caution, phases, gate=None):
    b = {"key": key, "name": name, "sanskrit": sanskrit, "benefit": benefit, "group": group}
    if gate:
        b["gate"] = gate
    b.update({"minutes": minutes, "cues": cues, "caution": caution, "phases": phases})
    return b


def pose(key, name, sanskrit, family, hold, sides, steps, benefit, caution):
    return {"key": key, "name": name, "sanskrit": sanskrit, "family": family, "hold": hold, "sides": sides,
            "steps": steps, "benefit": benefit, "caution": caution}


def routine(key, name, about, items, note=None):
    r = {"key": key, "name": name, "about": about}
    if note:
        r["note"] = note
    r["items"] = [{"pose": p, "secs": s} for p, s in items]
    return r


CALM, BALANCE, ADVANCED = "Calm and settle", "Balance", "Advanced"
STANDING, BALANCING, SEATED, BACKBENDS, TWISTS, LYING = (
    "Standing", "Balancing", "Seated and kneeling", "Backbends", "Twists", "Lying down")

DOC = {
    "disclaimer": "This guidance is for general wellbeing and does not replace medical advice. If you have a health "
                  "condition, are pregnant or feel unwell, ask your doctor before you practise.",
    "breath_groups": [CALM, BALANCE, ADVANCED],
    "breaths": [
        breath("box", "Box breathing", "", "Steadies the mind and eases stress.", CALM, 5,
               ["Sit upright and relax your shoulders.",
                "Breathe in, hold, breathe out and hold again, each for the same count."],
               "Leave out the holds if you are pregnant or have high blood pressure, a lung disease or panic attacks.",
               [phase("Inhale", 4), phase("Hold", 4), phase("Exhale", 4), phase("Hold", 4)]),
        breath("long_exhale", "Long exhale", "", "Slows the heart and helps you relax.", CALM, 5,
               ["Breathe in softly through the nose.",
                "Let the out-breath be slower and longer than the in-breath."],
               "",
               [phase("Inhale", 4), phase("Exhale", 6)]),
        breath("bhramari", "Humming bee breath", "Bhramari", "Quietens a busy mind and soothes tension.", CALM, 3,
               ["Close your eyes and rest your fingers lightly on the ear flaps.",
                "Breathe in through the nose, then hum softly like a bee as you breathe out."],
               "Do not press on the ears, and leave it out when you have an ear infection.",
               [phase("Inhale", 4), phase("Exhale with a soft hum", 8)]),
        breath("natural", "Natural breath", "", "Brings you back to the present moment.", CALM, 5,
               ["Sit or lie comfortably and close your eyes.",
                "Do not change the breath; simply watch it come and go."],
               "",
               [phase("Breathe at your own pace", 60, style="still")]),
        breath("nadi_shodhana", "Alternate-nostril breathing", "Nadi Shodhana", "Balances and calms body and mind.",
               BALANCE, 5,
               ["Rest the right thumb by the right nostril and the ring finger by the left.",
                "Close one nostril at a time, as the player shows.",
                "Keep the breath slow, quiet and even."],
               "Never force the breath through a blocked nostril.",
               [phase("Inhale", 4, side="left"), phase("Exhale", 6, side="right"),
                phase("Inhale", 4, side="right"), phase("Exhale", 6, side="left")]),
        breath("sama_vritti", "Equal breathing", "Sama Vritti", "Evens the breath and steadies the mood.", BALANCE, 5,
               ["Breathe in and out through the nose for the same count.",
                "Let the belly rise and fall gently."],
               "",
               [phase("Inhale", 5), phase("Exhale", 5)]),
        breath("kapalabhati", "Skull-shining breath", "Kapalabhati", "Wakes you up and clears the head.", ADVANCED, 3,
               ["Sit tall with your hands on your knees.",
                "Breathe out sharply through the nose by pulling the belly in; let the in-breath come by itself.",
                "Rest and breathe normally between rounds."],
               "Stop at once if you feel dizzy. Keep to a few minutes: long sessions of forceful breathing can make "
               "you faint. Not for pregnancy, high blood pressure, heart disease, lung disease, panic attacks, "
               "epilepsy, a hernia or recent surgery of the belly.",
               [phase("Quick exhales through the nose", 30, pulse=30), phase("Rest and breathe normally", 15)],
               gate="energiser"),
        breath("kumbhaka", "Breath retention", "Antara Kumbhaka", "Builds calm focus and control of the breath.",
               ADVANCED, 5,
               ["Breathe in slowly and fully.",
                "Hold the breath gently, without tightening the throat or the face.",
                "Breathe out slowly and completely."],
               "Never strain to hold the breath. Not for pregnancy, high blood pressure, heart disease, lung disease "
               "or panic attacks.",
               [phase("Inhale", 4), phase("Hold", 8), phase("Exhale", 8)],
               gate="retention"),
    ],
    "breath_safety": [
        "Breathe through the nose unless the practice says otherwise, and never force the breath.",
        "Practise on an empty stomach, or two hours after a meal.",
        "Stop and breathe normally if you feel dizzy, breathless or anxious.",
        "Sit upright and comfortable; lie down only for the gentle patterns.",
    ],
    "gate_conditions": [
        "Pregnancy",
        "High blood pressure",
        "Heart disease or a recent heart attack",
        "Asthma, COPD or another lung disease",
        "Panic attacks",
        "Epilepsy or a history of seizures",
        "A hernia, or recent surgery of the belly",
        "Recent surgery of the chest, eyes or brain",
        "Glaucoma or a detached retina",
    ],
    "poses": [
        pose("mountain", "Mountain pose", "Tadasana", STANDING, 30, False,
             ["Stand with your feet together or hip-width apart, weight even on both feet.",
              "Lengthen up through the crown of the head and relax your shoulders.",
              "Let your arms rest by your sides and breathe steadily."],
             "Builds good posture and steady balance.", ""),
        pose("triangle", "Triangle pose", "Trikonasana", STANDING, 30, True,
             ["Step your feet wide apart and turn one foot out.",
              "Stretch your arms out and reach sideways over the front leg.",
              "Rest the lower hand on the shin and lift the other arm up."],
             "Stretches the sides of the body, the hips and the legs.",
             "Do not lock the front knee; keep the neck neutral if it hurts."),
        pose("warrior_two", "Warrior II", "Virabhadrasana II", STANDING, 30, True,
             ["Step your feet wide apart and turn one foot out.",
              "Bend the front knee over the ankle and keep the back leg straight.",
              "Stretch your arms out at shoulder height and look over the front hand."],
             "Strengthens the legs and builds stamina.",
             "Keep the bent knee over the ankle, not past the toes, to protect the knee."),
        pose("chair", "Chair pose", "Utkatasana", STANDING, 20, False,
             ["Stand with your feet together and raise your arms.",
              "Bend your knees and sit back as if onto a chair.",
              "Keep your chest lifted and your weight in your heels."],
             "Strengthens the thighs, hips and back.", "Go less deep if your knees hurt."),
        pose("standing_forward_bend", "Standing forward bend", "Uttanasana", STANDING, 30, False,
             ["Stand with your feet hip-width apart.",
              "Breathe out and fold forward from the hips, with soft knees.",
              "Let your head and arms hang and relax your neck."],
             "Stretches the back of the legs and calms the mind.",
             "Avoid it with high blood pressure, glaucoma or a recent back injury, and come up slowly."),
        pose("tree", "Tree pose", "Vrikshasana", BALANCING, 30, True,
             ["Stand tall and shift your weight onto one foot.",
              "Place the other sole on the inner calf or thigh, never on the knee.",
              "Join your palms at the chest and fix your gaze on one point."],
             "Strengthens the legs and trains balance and focus.",
             "Stand near a wall if your balance is unsteady."),
        pose("cat_cow", "Cat and cow", "Marjaryasana Bitilasana", SEATED, 60, False,
             ["Come onto your hands and knees, wrists under the shoulders.",
              "Breathe in, let the belly drop and lift the chest and tailbone.",
              "Breathe out, round the back and tuck the chin."],
             "Warms up and loosens the whole spine.", "Pad your knees with a folded blanket if they hurt."),
        pose("child", "Child's pose", "Balasana", SEATED, 45, False,
             ["Kneel and sit back on your heels, knees a little apart.",
              "Fold forward and rest your forehead on the floor.",
              "Let your arms rest along your body and breathe into your back."],
             "Rests the back and calms the breath.",
             "Avoid it with a knee injury; in pregnancy keep the knees wide."),
        pose("seated_forward_bend", "Seated forward bend", "Paschimottanasana", SEATED, 45, False,
             ["Sit with your legs straight out in front.",
              "Breathe in and lengthen your spine.",
              "Breathe out and fold forward from the hips, holding your shins or feet."],
             "Stretches the spine and the back of the legs.",
             "Bend your knees if your back rounds hard; avoid it with a slipped disc."),
        pose("bound_angle", "Bound angle pose", "Baddha Konasana", SEATED, 45, False,
             ["Sit and bring the soles of your feet together.",
              "Hold your feet and let the knees fall open.",
              "Sit tall and breathe slowly."],
             "Opens the hips and the inner thighs.",
             "Put cushions under your knees if the groin or knees strain."),
        pose("cobra", "Cobra pose", "Bhujangasana", BACKBENDS, 20, False,
             ["Lie on your belly with your hands under your shoulders.",
              "Breathe in and lift your chest, elbows bent and close to the body.",
              "Keep your hips down and your shoulders away from your ears."],
             "Strengthens the back and opens the chest.",
             "Avoid it in pregnancy and after a recent back or belly injury."),
        pose("bridge", "Bridge pose", "Setu Bandhasana", BACKBENDS, 30, False,
             ["Lie on your back, knees bent and feet flat, hip-width apart.",
              "Press into your feet and lift your hips.",
              "Keep the knees in line with the feet, then lower slowly."],
             "Strengthens the back, hips and legs.",
             "Do not turn your head while your hips are lifted. Avoid it with a neck injury and after the first "
             "three months of pregnancy."),
        pose("locust", "Locust pose", "Shalabhasana", BACKBENDS, 20, False,
             ["Lie on your belly with your arms by your sides.",
              "Breathe in and lift your head, chest and legs.",
              "Keep your neck long and breathe steadily."],
             "Strengthens the muscles along the spine.",
             "Avoid it in pregnancy and after a recent back injury."),
        pose("seated_twist", "Seated twist", "Ardha Matsyendrasana", TWISTS, 30, True,
             ["Sit tall, bend one knee and cross that foot over the other leg.",
              "Hug the bent knee with the opposite arm.",
              "Breathe in to lengthen, breathe out to turn towards the bent knee."],
             "Keeps the spine supple and helps digestion.",
             "Twist gently; avoid it in pregnancy and with a spinal disc problem."),
        pose("lying_twist", "Lying twist", "Supta Matsyendrasana", TWISTS, 45, True,
             ["Lie on your back and hug one knee to your chest.",
              "Let that knee fall across your body towards the floor.",
              "Stretch the other arm out and turn your head the other way."],
             "Releases the lower back and relaxes the body.",
             "Keep the movement small if your lower back hurts; leave it out in pregnancy."),
        pose("knees_to_chest", "Knees to chest", "Apanasana", LYING, 30, False,
             ["Lie on your back and bend your knees.",
              "Hug both knees gently towards your chest.",
              "Rock slowly from side to side if it feels good."],
             "Eases the lower back and helps digestion.", "Leave it out in pregnancy: it presses on the belly."),
        pose("legs_up_wall", "Legs up the wall", "Viparita Karani", LYING, 60, False,
             ["Sit sideways next to a wall and lie back.",
              "Swing your legs up the wall and let them relax.",
              "Rest your arms at your sides and breathe slowly."],
             "Rests tired legs and calms the nerves.",
             "Avoid it with glaucoma or high blood pressure, and after the first three months of pregnancy."),
        pose("corpse", "Corpse pose", "Shavasana", LYING, 120, False,
             ["Lie on your back, legs apart and arms away from the body, palms up.",
              "Close your eyes and let the whole body feel heavy.",
              "Breathe naturally and stay still."],
             "Deep rest that lets the practice settle.",
             "After the first three months of pregnancy, rest on your left side instead of your back."),
    ],
    "pose_families": [STANDING, BALANCING, SEATED, BACKBENDS, TWISTS, LYING],
    "yoga_safety": [
        "Move slowly and never push into pain.",
        "Practise on an empty stomach, on a mat or a floor that does not slip.",
        "If you are pregnant, injured or have a health condition, ask your doctor first.",
        "Keep breathing steadily in every pose; do not hold your breath.",
    ],
    "routines": [
        routine("morning", "Morning wake-up", "A gentle flow that loosens the spine and wakes the body.",
                [("mountain", 30), ("cat_cow", 60), ("chair", 20), ("warrior_two", 30), ("triangle", 30),
                 ("tree", 30), ("cobra", 20), ("child", 45), ("corpse", 60)],
                note="If you are pregnant, leave out cobra pose, and after the first three months rest on your left "
                     "side instead of your back."),
        routine("back_care", "Back care", "Slow, low poses that ease a stiff lower back.",
                [("knees_to_chest", 45), ("cat_cow", 60), ("child", 60), ("bridge", 30), ("locust", 20),
                 ("lying_twist", 45), ("corpse", 90)],
                note="Move slowly and stop if any pose causes sharp pain. With a back injury, ask your doctor first. "
                     "In pregnancy, leave this routine out: its poses lie on the back or the belly, or twist."),
        routine("evening", "Evening wind-down", "Forward bends and resting poses to settle before sleep.",
                [("bound_angle", 60), ("seated_forward_bend", 60), ("seated_twist", 30), ("lying_twist", 45),
                 ("legs_up_wall", 120), ("corpse", 180)],
                note="If you are pregnant, leave out the twists, and after the first three months rest on your left "
                     "side instead of lying on your back."),
    ],
    "rest_between": 10,
    "meditations": [
        {"key": "breath", "name": "Breath awareness",
         "how": ["Sit comfortably with your back upright and close your eyes.",
                 "Feel the breath as it comes in and goes out at the nostrils.",
                 "When the mind wanders, notice it kindly and come back to the breath."]},
        {"key": "body_scan", "name": "Body scan",
         "how": ["Lie down or sit, and let the body be still.",
                 "Move your attention slowly from the toes up to the head.",
                 "Notice each part without trying to change it."]},
        {"key": "mantra", "name": "Mantra meditation",
         "how": ["Choose a short word or mantra that feels calm to you.",
                 "Repeat it silently with each out-breath.",
                 "When thoughts come, return gently to the mantra."]},
        {"key": "loving_kindness", "name": "Loving kindness",
         "how": ["Sit quietly and bring to mind someone you care about.",
                 "Silently wish them well: may you be happy, healthy and at peace.",
                 "Widen the wish to yourself, to others and to all beings."]},
        {"key": "candle", "name": "Candle gazing",
         "how": ["Place a candle at eye level, about an arm's length away.",
                 "Gaze softly at the flame without straining, and blink when you need to.",
                 "Close your eyes and watch the after-image until it fades.",
                 "Leave this one out if you have epilepsy or an eye condition."]},
    ],
    "mala": 108,
    "daily_practices": ["Asana", "Pranayama", "Meditation", "Study", "Selfless service"],
    "yama_niyama": [
        {"key": "ahimsa", "name": "Ahimsa", "meaning": "Non-violence", "kind": "Yama",
         "prompt": "Where can I be gentler today, in word and deed?"},
        {"key": "satya", "name": "Satya", "meaning": "Truthfulness", "kind": "Yama",
         "prompt": "Can I speak honestly and kindly today?"},
        {"key": "asteya", "name": "Asteya", "meaning": "Non-stealing", "kind": "Yama",
         "prompt": "Can I respect other people's time and things today?"},
        {"key": "brahmacharya", "name": "Brahmacharya", "meaning": "Moderation", "kind": "Yama",
         "prompt": "Where can I use my energy wisely today?"},
        {"key": "aparigraha", "name": "Aparigraha", "meaning": "Non-possessiveness", "kind": "Yama",
         "prompt": "What can I let go of today?"},
        {"key": "shaucha", "name": "Shaucha", "meaning": "Cleanliness", "kind": "Niyama",
         "prompt": "How can I keep my body, my space and my mind clean today?"},
        {"key": "santosha", "name": "Santosha", "meaning": "Contentment", "kind": "Niyama",
         "prompt": "What am I grateful for today?"},
        {"key": "tapas", "name": "Tapas", "meaning": "Discipline", "kind": "Niyama",
         "prompt": "What small effort will I keep up today?"},
        {"key": "svadhyaya", "name": "Svadhyaya", "meaning": "Self-study", "kind": "Niyama",
         "prompt": "What can I learn about myself today?"},
        {"key": "ishvara_pranidhana", "name": "Ishvara Pranidhana", "meaning": "Surrender", "kind": "Niyama",
         "prompt": "Can I do my best today and let go of the result?"},
    ],
}


def main() -> int:
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "data", "yoga.json")
    with open(out, "w", encoding="utf-8") as f:
        json.dump(DOC, f, ensure_ascii=False, indent=1)
        f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
