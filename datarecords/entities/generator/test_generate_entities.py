"""Checks that the generator refuses schemas it cannot turn into sound code,
with a message that names the fault, and encodes records as the format says."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_entities as gen  # noqa: E402

BASE = {"tag": "BASE", "class": "CBaseEntity", "gen_class": "CBaseGenEntity",
        "fields": [{"name": "Id", "type": "int", "wire": "2/0", "default": 0},
                   {"name": "Ids", "type": "list<int>", "wire": "6/0"}]}


def derived(**changes):
    t = {"tag": "DERI", "class": "CDerivedEntity", "base": "BASE", "inherited": {"BASE": "2/5 6/1"},
         "fields": [{"name": "Count", "type": "short", "wire": "1/0", "default": 1}]}
    t.update(changes)
    return t


class GeneratorTest(unittest.TestCase):
    def run_schema(self, types):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, 'schema.json')
            with open(path, 'w') as f:
                json.dump({"types": types}, f)
            result = subprocess.run([sys.executable, gen.__file__, '--out', os.path.join(d, 'gen'), path],
                                    capture_output=True, text=True)
            return result.returncode, result.stderr

    def test_refusals(self):
        cases = [
            ("two fields have one name", [dict(BASE, fields=BASE["fields"] + [BASE["fields"][0]])]),
            ("travels on wire 2", [dict(BASE, fields=[{"name": "Id", "type": "int", "wire": "5/0", "default": 0}])]),
            ("field indices run 0 to 1023", [dict(BASE, fields=[{"name": "Id", "type": "int", "wire": "2/1024", "default": 0}])]),
            ("does not fit a byte", [dict(BASE, fields=[{"name": "B", "type": "byte", "wire": "0/0", "default": 300}])]),
            ("needs a default", [dict(BASE, fields=[{"name": "B", "type": "byte", "wire": "0/0"}])]),
            ("clash with an operation of CEntity", [dict(BASE, fields=[{"name": "Type", "type": "int", "wire": "2/0", "default": 0}])]),
            ("base NONE is not in the schema", [derived(base="NONE")]),
            ("exactly the bases BASE", [BASE, derived(inherited={})]),
            ("lists 1 pairs for its 2 members", [BASE, derived(inherited={"BASE": "2/5"})]),
            ("travels on wire 6, not 2", [BASE, derived(inherited={"BASE": "2/5 2/6"})]),
            ("pair 1/0 is given to two members", [BASE, derived(fields=[
                {"name": "Count", "type": "short", "wire": "1/0", "default": 1},
                {"name": "Other", "type": "short", "wire": "1/0", "default": 1}])]),
            ("repeats a member of BASE", [BASE, derived(fields=[{"name": "Id", "type": "int", "wire": "2/1", "default": 0}])]),
            ("hides no inherited member", [BASE, derived(fields=[
                {"name": "Count", "type": "short", "wire": "1/0", "default": 1, "hides": True}])]),
            ("the tag is given twice", [BASE, dict(BASE, **{"class": "COther", "gen_class": "COtherGen"})]),
            ("write_order leaves pairs out", [BASE, derived(write_order=["Count"])]),
            ("names no single pair", [BASE, derived(write_order=["Nope", "Id", "Ids", "Count"])]),
            ("give gen_class", [dict(BASE, gen_class=None, hand_written=True)]),
            ("element type ZZZZ", [dict(BASE, fields=[{"name": "L", "type": "list<entity:ZZZZ>", "wire": "6/0"}])]),
            ("the base chain loops", [dict(BASE, base="DERI", inherited={"DERI": "1/3"}), derived()]),
        ]
        for message, types in cases:
            with self.subTest(message):
                code, stderr = self.run_schema(types)
                self.assertNotEqual(code, 0)
                self.assertIn(message, stderr)

    def test_a_sound_schema_generates(self):
        code, stderr = self.run_schema([BASE, derived(), derived(tag="HIDE", **{"class": "CHideEntity"}, fields=[
            {"name": "Id", "type": "int", "wire": "2/9", "default": 4, "hides": True}])])
        self.assertEqual(code, 0, stderr)

    def test_inherited_pairs_write_first_and_lists_last(self):
        types, by_tag = self.load([BASE, derived()])
        t = by_tag['DERI']
        self.assertEqual([(d.wire, d.index) for d in t.descs], [(2, 5), (1, 0), (6, 1)])
        record = gen.encode_record(t, gen.fresh_values(t), 4, by_tag)
        self.assertEqual(record.hex(' '), '04 44 45 52 49 10 00 00 00 02 00 00 01 25 00 00 00 00 10 01 00 61 02 00 00 00 00 00 00')

    def test_a_hidden_member_travels_under_both_pairs(self):
        types, by_tag = self.load([BASE, derived(tag="HIDE", **{"class": "CHideEntity"}, fields=[
            {"name": "Id", "type": "int", "wire": "2/9", "default": 4, "hides": True}])])
        t = by_tag['HIDE']
        self.assertEqual([(d.name, d.wire, d.index) for d in t.descs], [('Id', 2, 5), ('Id', 2, 9), ('Ids', 6, 1)])
        self.assertIs(t.descs[0].field, t.descs[1].field)

    def test_member_names(self):
        for name, member in [('Id', 'm_id'), ('XP', 'm_xp'), ('ElementId', 'm_elementId'), ('IDValue', 'm_idValue'),
                             ('Int1', 'm_int1'), ('SizeX', 'm_sizeX')]:
            self.assertEqual(gen.member_name(name), member)

    def load(self, types):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, 's.json')
            with open(path, 'w') as f:
                json.dump({"types": types}, f)
            return gen.load_schema([path])


if __name__ == '__main__':
    unittest.main()
