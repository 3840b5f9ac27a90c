-- What the pupils' computers may do: read a class's roster and submit a drill. Both run with
-- numora_owner's rights and check what they are given; numora_pupil has no right on a table.
--
-- A refused submission raises an SQLSTATE of class NM, so a program can tell a refusal (never
-- worth sending again) from a lost connection (send again later):
--   NM001  the pupil is not on the roster of the class named
--   NM002  the figures do not agree with the answers
--   NM003  a value is missing, malformed or out of range

SET LOCAL ROLE numora_owner;

CREATE FUNCTION numora.class_roster(p_class text) RETURNS SETOF text
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT p.name
    FROM numora.pupils p JOIN numora.classes c ON c.id = p.class_id
    WHERE c.name = p_class
    ORDER BY p.name
$$;

-- Stores a drill and all its answers in one transaction and returns true; returns false when
-- the drill is stored already (a retry after a lost reply), whatever the retry holds.
-- p_answers: a JSON array of {"question": text, "typed": text, "right": boolean,
-- "seconds": number since the drill's start}, in the order they were answered.
CREATE FUNCTION numora.submit_drill(
    p_id uuid, p_class text, p_pupil text, p_started_at timestamptz, p_range_title text,
    p_mode text, p_amount integer, p_answered integer, p_correct integer, p_seconds integer,
    p_answers jsonb) RETURNS boolean
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_class integer;
    v_pupil integer;
    v_count integer;
    v_right integer;
    v_late integer;
    v_rows integer;
BEGIN
    IF p_id IS NULL THEN
        RAISE EXCEPTION 'the drill has no id' USING ERRCODE = 'NM003';
    END IF;
    IF EXISTS (SELECT FROM numora.drills WHERE id = p_id) THEN
        RETURN false;
    END IF;

    IF p_class IS NULL OR p_pupil IS NULL OR p_started_at IS NULL OR p_range_title IS NULL
       OR p_mode IS NULL OR p_amount IS NULL OR p_answered IS NULL OR p_correct IS NULL
       OR p_seconds IS NULL OR p_answers IS NULL THEN
        RAISE EXCEPTION 'a value of the drill is missing' USING ERRCODE = 'NM003';
    END IF;
    IF p_mode NOT IN ('timed', 'count') OR p_amount < 0 OR p_seconds < 0 OR p_answered < 0
       OR p_correct < 0 OR char_length(p_range_title) > 100 THEN
        RAISE EXCEPTION 'a value of the drill is out of range' USING ERRCODE = 'NM003';
    END IF;
    IF jsonb_typeof(p_answers) <> 'array' THEN
        RAISE EXCEPTION 'the answers of the drill are no list' USING ERRCODE = 'NM003';
    END IF;
    IF jsonb_array_length(p_answers) > 100000 OR EXISTS (
        SELECT FROM jsonb_array_elements(p_answers) e
        WHERE jsonb_typeof(e) <> 'object'
           OR jsonb_typeof(e -> 'question') IS DISTINCT FROM 'string'
           OR jsonb_typeof(e -> 'typed') IS DISTINCT FROM 'string'
           OR jsonb_typeof(e -> 'right') IS DISTINCT FROM 'boolean'
           OR jsonb_typeof(e -> 'seconds') IS DISTINCT FROM 'number'
           OR char_length(e ->> 'question') > 200
           OR char_length(e ->> 'typed') > 100
           OR CASE WHEN jsonb_typeof(e -> 'seconds') = 'number'
                   THEN (e ->> 'seconds')::numeric NOT BETWEEN 0 AND 999999
                   ELSE true END) THEN
        RAISE EXCEPTION 'the answers of the drill are malformed' USING ERRCODE = 'NM003';
    END IF;

    SELECT c.id, p.id INTO v_class, v_pupil
    FROM numora.classes c JOIN numora.pupils p ON p.class_id = c.id
    WHERE c.name = p_class AND p.name = p_pupil;
    IF v_pupil IS NULL THEN
        RAISE EXCEPTION 'pupil "%" is not on the roster of class "%"', p_pupil, p_class
            USING ERRCODE = 'NM001';
    END IF;

    SELECT count(*), count(*) FILTER (WHERE (e ->> 'right')::boolean),
           -- an answer's time is a fraction of a second finer than the drill's whole seconds
           count(*) FILTER (WHERE (e ->> 'seconds')::numeric >= p_seconds + 1)
    INTO v_count, v_right, v_late
    FROM jsonb_array_elements(p_answers) e;
    IF v_count <> p_answered OR v_right <> p_correct OR v_late > 0
       OR (p_mode = 'count' AND p_answered > p_amount) THEN
        RAISE EXCEPTION 'the figures of the drill do not agree with its answers'
            USING ERRCODE = 'NM002';
    END IF;

    INSERT INTO numora.drills (id, class_id, pupil_id, started_at, range_title, mode, amount,
                               answered, correct, seconds)
    VALUES (p_id, v_class, v_pupil, p_started_at, p_range_title, p_mode, p_amount, p_answered,
            p_correct, p_seconds)
    ON CONFLICT (id) DO NOTHING;
    GET DIAGNOSTICS v_rows = ROW_COUNT;
    IF v_rows = 0 THEN
        -- the same drill committed by a parallel retry a moment ago
        RETURN false;
    END IF;

    INSERT INTO numora.answers (drill_id, seq, question, typed, is_right, seconds)
    SELECT p_id, a.ord, a.e ->> 'question', a.e ->> 'typed', (a.e ->> 'right')::boolean,
           (a.e ->> 'seconds')::numeric
    FROM jsonb_array_elements(p_answers) WITH ORDINALITY AS a(e, ord);

    -- the teachers' consoles LISTEN on numora_drill; the payload is the class
    PERFORM pg_notify('numora_drill', p_class);
    RETURN true;
END
$$;

-- Adds a pupil to a class's roster, making the class when it is new; true when the pupil is
-- new. numora-admin import-roster and the teachers use it.
CREATE FUNCTION numora.add_pupil(p_class text, p_pupil text) RETURNS boolean
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_class integer;
    v_rows integer;
BEGIN
    IF NOT coalesce(numora.is_class_name(p_class), false) THEN
        RAISE EXCEPTION 'not a class name: "%"', p_class USING ERRCODE = 'NM003';
    END IF;
    IF NOT coalesce(numora.is_pupil_name(p_pupil), false) THEN
        RAISE EXCEPTION 'not a pupil name: "%"', p_pupil USING ERRCODE = 'NM003';
    END IF;
    INSERT INTO numora.classes (name) VALUES (p_class) ON CONFLICT (name) DO NOTHING;
    SELECT id INTO v_class FROM numora.classes WHERE name = p_class;
    INSERT INTO numora.pupils (class_id, name) VALUES (v_class, p_pupil)
    ON CONFLICT (class_id, name) DO NOTHING;
    GET DIAGNOSTICS v_rows = ROW_COUNT;
    RETURN v_rows > 0;
END
$$;

REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA numora FROM PUBLIC;
GRANT EXECUTE ON FUNCTION numora.class_roster(text) TO numora_pupil, numora_teacher;
GRANT EXECUTE ON FUNCTION numora.submit_drill(uuid, text, text, timestamptz, text, text, integer,
                                              integer, integer, integer, jsonb) TO numora_pupil;
GRANT EXECUTE ON FUNCTION numora.add_pupil(text, text) TO numora_teacher;
