-- What teachers read, and the documented way for a school to make its own reports:
--   SELECT * FROM numora.class_table WHERE class = '三年级二班' ORDER BY pupil, started_at;
-- percent and per_minute are rounded to one decimal, half up, as the program's class table;
-- they are empty when nothing was answered or no time passed.

SET LOCAL ROLE numora_owner;

CREATE VIEW numora.class_table AS
SELECT c.name AS class,
       p.name AS pupil,
       d.started_at,
       d.range_title,
       d.mode,
       d.amount,
       d.answered,
       d.correct,
       CASE WHEN d.answered > 0 THEN round(d.correct * 100.0 / d.answered, 1) END AS percent,
       d.seconds,
       CASE WHEN d.seconds > 0 THEN round(d.answered * 60.0 / d.seconds, 1) END AS per_minute
FROM numora.drills d
JOIN numora.pupils p ON p.id = d.pupil_id
JOIN numora.classes c ON c.id = d.class_id;

CREATE VIEW numora.roster AS
SELECT c.name AS class, p.name AS pupil
FROM numora.pupils p
JOIN numora.classes c ON c.id = p.class_id;

GRANT SELECT ON numora.class_table, numora.roster TO numora_teacher;
