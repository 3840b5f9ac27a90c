-- The questions a class still gets wrong, for the teacher's console and a school's own reports:
--   SELECT * FROM numora.class_wrong_questions('三年级二班');
-- A pupil counts as wrong on a question when the latest answer that pupil gave to it was
-- wrong, as the pupil's own review range decides: a later right answer clears an earlier
-- wrong one. wrong is the number of such pupils, answered the number of the class's pupils
-- who answered the question at all. Only questions with a pupil wrong on them, most pupils
-- wrong first.
--
-- A function rather than a view: the class is picked before the latest answers are sought, so
-- the cost grows with the class's drills, not with the whole school's.

SET LOCAL ROLE numora_owner;

CREATE FUNCTION numora.class_wrong_questions(p_class text)
    RETURNS TABLE (question text, wrong integer, answered integer)
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT latest.question,
           (count(*) FILTER (WHERE NOT latest.is_right))::integer,
           count(*)::integer
    FROM (
        -- One row per pupil and question: the answer of the latest drill, the last within it.
        SELECT DISTINCT ON (d.pupil_id, a.question) a.question, a.is_right
        FROM numora.drills d
        JOIN numora.classes c ON c.id = d.class_id
        JOIN numora.answers a ON a.drill_id = d.id
        WHERE c.name = p_class
        ORDER BY d.pupil_id, a.question, d.started_at DESC, d.received_at DESC, a.seq DESC
    ) latest
    GROUP BY latest.question
    HAVING count(*) FILTER (WHERE NOT latest.is_right) > 0
    ORDER BY 2 DESC, 1
$$;

REVOKE EXECUTE ON FUNCTION numora.class_wrong_questions(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION numora.class_wrong_questions(text) TO numora_teacher;
