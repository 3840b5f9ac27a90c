-- Class competitions: the same questions for every pupil of a class at once, a live ranking.
--
-- A teacher starts one for a class; the server picks the seed from which every pupil's program
-- draws the same questions, and keeps the time: the drill begins at starts_at (3 seconds after
-- the start, the pupils' count-down) and a timed one ends at ends_at, both by the server's
-- clock. The pupils' programs join, send their answers in batches as they come and say when
-- they have finished; the teachers read the ranking.
--
-- Refusals, beside those of 002 (SQLSTATE class NM):
--   NM004  the class has a running competition already ("这个班级的比赛还在进行。")
--   NM005  no such competition for the class, or the pupil never joined it
--   NM006  the pupil joined it already from another run of the program (the join token
--          differs): a program closed mid-competition cannot rejoin
--   NM007  the competition is over: it takes no more joins
-- Answers beyond the competition's amount are NM002, malformed values NM003, as in 002.
--
-- The join token is a UUID the pupil's program makes when it joins; the same token joins again
-- (a retry after a lost reply) and goes with every batch and the finish, so answers resent from
-- the outbox after a restart of the program still count, while a second join does not.
--
-- Notices: numora_competition (payload: the class) when a competition starts or ends, for the
-- pupils' programs and the consoles; numora_competition_answers (payload: the competition's
-- id) when a batch stored new answers, for the consoles only, so the pupils' programs never
-- hear of each other's answers. A timed competition sends no notice at its end time: everyone
-- counts down to ends_at.

SET LOCAL ROLE numora_owner;

CREATE TABLE numora.competitions (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    class_id integer NOT NULL REFERENCES numora.classes,
    -- the entry of the range list, 1 to 12, as the list numbers it; 1 is the self-made bank
    range_number integer NOT NULL CHECK (range_number BETWEEN 1 AND 12),
    range_title text NOT NULL CHECK (char_length(range_title) BETWEEN 1 AND 100),
    mode text NOT NULL CHECK (mode IN ('timed', 'count')),
    amount integer NOT NULL CHECK (amount BETWEEN 1 AND 100000),  -- seconds or questions
    seed bigint NOT NULL CHECK (seed BETWEEN 0 AND 4294967295),
    -- the self-made bank as the teacher's computer held it at the start; every pupil's program
    -- drills on this copy, not on its own files
    bank_questions text[],
    bank_answers text[],
    created_at timestamptz NOT NULL DEFAULT now(),
    starts_at timestamptz NOT NULL,
    ends_at timestamptz,   -- timed ones: starts_at + amount seconds
    ended_at timestamptz,  -- NULL until it ended (the teacher, or a count one's last finish)
    -- set by the teacher's end: the drill's seconds up to then; a pupil's program cut off from
    -- the server keeps drilling, and what it answered later is kept but not ranked
    cut_seconds numeric(9, 3),
    CHECK ((mode = 'timed') = (ends_at IS NOT NULL)),
    CHECK ((range_number = 1) = (bank_questions IS NOT NULL AND bank_answers IS NOT NULL))
);
-- One running competition per class. A timed one past its end time still counts here until
-- something closes it (the next start does).
CREATE UNIQUE INDEX competitions_one_running ON numora.competitions (class_id)
    WHERE ended_at IS NULL;

CREATE TABLE numora.competition_joins (
    competition_id uuid NOT NULL REFERENCES numora.competitions ON DELETE CASCADE,
    pupil_id integer NOT NULL REFERENCES numora.pupils,
    token uuid NOT NULL,
    joined_at timestamptz NOT NULL DEFAULT now(),
    last_seen timestamptz NOT NULL DEFAULT now(),
    finished boolean NOT NULL DEFAULT false,
    PRIMARY KEY (competition_id, pupil_id)
);

CREATE TABLE numora.competition_answers (
    competition_id uuid NOT NULL,
    pupil_id integer NOT NULL,
    seq integer NOT NULL CHECK (seq >= 1),
    question text NOT NULL,
    typed text NOT NULL,
    is_right boolean NOT NULL,
    seconds numeric(9, 3) NOT NULL CHECK (seconds >= 0),  -- since the drill's start
    received_at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (competition_id, pupil_id, seq),
    FOREIGN KEY (competition_id, pupil_id)
        REFERENCES numora.competition_joins (competition_id, pupil_id) ON DELETE CASCADE
);

-- The drill a pupil's program saves at a competition's end names it. The column waited for
-- this table with a placeholder type and was never filled.
ALTER TABLE numora.drills
    ALTER COLUMN competition_id TYPE uuid USING competition_id::text::uuid,
    ADD FOREIGN KEY (competition_id) REFERENCES numora.competitions;

-- Running: not ended, and for a timed one not past its end time.
CREATE FUNCTION numora.competition_running(c numora.competitions) RETURNS boolean
    LANGUAGE sql STABLE
    RETURN c.ended_at IS NULL AND (c.ends_at IS NULL OR now() < c.ends_at);

-- The class's running competition, with the server's clock (zero rows when none), for the
-- pupils' programs and the consoles. The pupils' programs read seed, settings and bank here,
-- and count down to starts_at and ends_at through server_now, whatever their own clock says.
CREATE FUNCTION numora.current_competition(p_class text)
    RETURNS TABLE (id uuid, range_number integer, range_title text, mode text, amount integer,
                   seed bigint, bank_questions text[], bank_answers text[],
                   starts_at timestamptz, ends_at timestamptz, server_now timestamptz)
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT c.id, c.range_number, c.range_title, c.mode, c.amount, c.seed, c.bank_questions,
           c.bank_answers, c.starts_at, c.ends_at, now()
    FROM numora.competitions c JOIN numora.classes k ON k.id = c.class_id
    WHERE k.name = p_class AND numora.competition_running(c)
$$;

-- The pupil's id; refuses a pupil not on the class's roster.
CREATE FUNCTION numora.roster_pupil(p_class text, p_pupil text) RETURNS integer
    LANGUAGE plpgsql STABLE
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_pupil integer;
BEGIN
    SELECT p.id INTO v_pupil
    FROM numora.classes c JOIN numora.pupils p ON p.class_id = c.id
    WHERE c.name = p_class AND p.name = p_pupil;
    IF v_pupil IS NULL THEN
        RAISE EXCEPTION 'pupil "%" is not on the roster of class "%"', p_pupil, p_class
            USING ERRCODE = 'NM001';
    END IF;
    RETURN v_pupil;
END
$$;

-- The competition when it is one of the pupil's class; refuses otherwise. With p_lock the
-- competition's row stays locked to the commit, so that finishes are taken one at a time.
CREATE FUNCTION numora.pupils_competition(p_id uuid, p_pupil integer, p_lock boolean)
    RETURNS numora.competitions
    LANGUAGE plpgsql
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v numora.competitions;
BEGIN
    IF p_lock THEN
        SELECT c.* INTO v FROM numora.competitions c JOIN numora.pupils p ON p.class_id = c.class_id
        WHERE c.id = p_id AND p.id = p_pupil FOR UPDATE OF c;
    ELSE
        SELECT c.* INTO v FROM numora.competitions c JOIN numora.pupils p ON p.class_id = c.class_id
        WHERE c.id = p_id AND p.id = p_pupil;
    END IF;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'no competition % for the pupil''s class', p_id USING ERRCODE = 'NM005';
    END IF;
    RETURN v;
END
$$;

-- Refuses a pupil who never joined the competition, or joined it with another token.
CREATE FUNCTION numora.competition_joined(p_id uuid, p_pupil_id integer, p_token uuid)
    RETURNS void
    LANGUAGE plpgsql
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_token uuid;
BEGIN
    SELECT token INTO v_token FROM numora.competition_joins
    WHERE competition_id = p_id AND pupil_id = p_pupil_id;
    IF v_token IS NULL THEN
        RAISE EXCEPTION 'the pupil never joined competition %', p_id USING ERRCODE = 'NM005';
    END IF;
    IF v_token IS DISTINCT FROM p_token THEN
        RAISE EXCEPTION 'the pupil joined competition % from another program', p_id
            USING ERRCODE = 'NM006';
    END IF;
END
$$;

-- Joins the pupil to a running competition; true when new, false for the same token again.
CREATE FUNCTION numora.join_competition(p_id uuid, p_class text, p_pupil text, p_token uuid)
    RETURNS boolean
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v numora.competitions;
    v_pupil integer;
    v_token uuid;
BEGIN
    IF p_id IS NULL OR p_token IS NULL THEN
        RAISE EXCEPTION 'a value of the join is missing' USING ERRCODE = 'NM003';
    END IF;
    v_pupil := numora.roster_pupil(p_class, p_pupil);
    v := numora.pupils_competition(p_id, v_pupil, false);
    SELECT token INTO v_token FROM numora.competition_joins
    WHERE competition_id = p_id AND pupil_id = v_pupil;
    IF v_token = p_token THEN
        RETURN false;
    END IF;
    IF v_token IS NOT NULL THEN
        RAISE EXCEPTION 'pupil "%" joined competition % already', p_pupil, p_id
            USING ERRCODE = 'NM006';
    END IF;
    IF NOT numora.competition_running(v) THEN
        RAISE EXCEPTION 'competition % is over', p_id USING ERRCODE = 'NM007';
    END IF;
    INSERT INTO numora.competition_joins (competition_id, pupil_id, token)
    VALUES (p_id, v_pupil, p_token)
    ON CONFLICT DO NOTHING;
    IF NOT FOUND THEN
        -- a parallel join of the same pupil committed a moment ago
        PERFORM numora.competition_joined(p_id, v_pupil, p_token);
        RETURN false;
    END IF;
    PERFORM pg_notify('numora_competition_answers', p_id::text);
    RETURN true;
END
$$;

-- Stores a batch of the pupil's answers and returns how many were new: an answer stored
-- already (a resent batch) is left as it is. An empty batch is the heartbeat: it only tells
-- the server the pupil's program is still there. Answers are taken after the competition's
-- end too, as a program that lost the server sends them when it is back.
-- p_answers: a JSON array of {"seq": 1.., "question": text, "typed": text, "right": boolean,
-- "seconds": number since the drill's start}.
CREATE FUNCTION numora.submit_competition_answers(p_id uuid, p_class text, p_pupil text,
                                                  p_token uuid, p_answers jsonb)
    RETURNS integer
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v numora.competitions;
    v_pupil integer;
    v_rows integer;
BEGIN
    IF p_id IS NULL OR p_token IS NULL OR p_answers IS NULL THEN
        RAISE EXCEPTION 'a value of the batch is missing' USING ERRCODE = 'NM003';
    END IF;
    IF jsonb_typeof(p_answers) <> 'array' OR jsonb_array_length(p_answers) > 10000 OR EXISTS (
        SELECT FROM jsonb_array_elements(p_answers) e
        WHERE jsonb_typeof(e) <> 'object'
           OR jsonb_typeof(e -> 'seq') IS DISTINCT FROM 'number'
           OR jsonb_typeof(e -> 'question') IS DISTINCT FROM 'string'
           OR jsonb_typeof(e -> 'typed') IS DISTINCT FROM 'string'
           OR jsonb_typeof(e -> 'right') IS DISTINCT FROM 'boolean'
           OR jsonb_typeof(e -> 'seconds') IS DISTINCT FROM 'number'
           OR char_length(e ->> 'question') > 200
           OR char_length(e ->> 'typed') > 100
           OR CASE WHEN jsonb_typeof(e -> 'seq') = 'number'
                   THEN (e ->> 'seq')::numeric NOT BETWEEN 1 AND 1000000
                        OR (e ->> 'seq')::numeric <> trunc((e ->> 'seq')::numeric)
                   ELSE true END
           OR CASE WHEN jsonb_typeof(e -> 'seconds') = 'number'
                   THEN (e ->> 'seconds')::numeric NOT BETWEEN 0 AND 999999
                   ELSE true END) THEN
        RAISE EXCEPTION 'the answers of the batch are malformed' USING ERRCODE = 'NM003';
    END IF;

    v_pupil := numora.roster_pupil(p_class, p_pupil);
    v := numora.pupils_competition(p_id, v_pupil, false);
    PERFORM numora.competition_joined(p_id, v_pupil, p_token);
    -- A batch's commit does not wait for the disk. Every batch notifies the consoles, and the
    -- server lets the commits of notifying transactions through one at a time: waiting for
    -- the disk in each would make a class of a thousand queue for seconds. What a crash of the
    -- server's machine could lose in that moment comes back with the pupil's drill at its end
    -- (submit_competition_drill), which commits durably and carries every answer again.
    PERFORM set_config('synchronous_commit', 'off', true);

    IF EXISTS (
        SELECT FROM jsonb_array_elements(p_answers) e
        WHERE (v.mode = 'count' AND (e ->> 'seq')::integer > v.amount)
           -- an answer's time is a fraction of a second finer than the drill's whole seconds
           OR (v.mode = 'timed' AND (e ->> 'seconds')::numeric > v.amount + 1)) THEN
        RAISE EXCEPTION 'an answer lies beyond the competition''s amount' USING ERRCODE = 'NM002';
    END IF;

    INSERT INTO numora.competition_answers
        (competition_id, pupil_id, seq, question, typed, is_right, seconds)
    SELECT p_id, v_pupil, (e ->> 'seq')::integer, e ->> 'question', e ->> 'typed',
           (e ->> 'right')::boolean, (e ->> 'seconds')::numeric
    FROM jsonb_array_elements(p_answers) e
    ON CONFLICT DO NOTHING;
    GET DIAGNOSTICS v_rows = ROW_COUNT;

    UPDATE numora.competition_joins SET last_seen = now()
    WHERE competition_id = p_id AND pupil_id = v_pupil;
    IF v_rows > 0 THEN
        PERFORM pg_notify('numora_competition_answers', p_id::text);
    END IF;
    RETURN v_rows;
END
$$;

-- The pupil's program has finished its drill. A count competition ends by itself when every
-- joined pupil has finished; true when this finish ended it.
CREATE FUNCTION numora.finish_competition(p_id uuid, p_class text, p_pupil text, p_token uuid)
    RETURNS boolean
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v numora.competitions;
    v_pupil integer;
BEGIN
    IF p_id IS NULL OR p_token IS NULL THEN
        RAISE EXCEPTION 'a value of the finish is missing' USING ERRCODE = 'NM003';
    END IF;
    -- The competition's row stays locked to the commit: the last two pupils finishing at once
    -- would otherwise each see the other still drilling, and the competition would never end.
    v_pupil := numora.roster_pupil(p_class, p_pupil);
    v := numora.pupils_competition(p_id, v_pupil, true);
    PERFORM numora.competition_joined(p_id, v_pupil, p_token);
    UPDATE numora.competition_joins SET finished = true, last_seen = now()
    WHERE competition_id = p_id AND pupil_id = v_pupil;
    PERFORM pg_notify('numora_competition_answers', p_id::text);
    IF v.mode = 'count' AND v.ended_at IS NULL AND NOT EXISTS (
        SELECT FROM numora.competition_joins WHERE competition_id = p_id AND NOT finished) THEN
        UPDATE numora.competitions SET ended_at = now() WHERE id = p_id;
        PERFORM pg_notify('numora_competition', p_class);
        RETURN true;
    END IF;
    RETURN false;
END
$$;

-- The pupil's drill of a competition, as submit_drill stores any drill, marked with the
-- competition: the same checks, the same answer (true when stored now, false for a retry),
-- and a pupil who did not join the competition with this token is refused.
CREATE FUNCTION numora.submit_competition_drill(
    p_competition uuid, p_token uuid, p_id uuid, p_class text, p_pupil text,
    p_started_at timestamptz, p_range_title text, p_mode text, p_amount integer,
    p_answered integer, p_correct integer, p_seconds integer, p_answers jsonb) RETURNS boolean
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_pupil integer;
BEGIN
    IF p_competition IS NULL OR p_token IS NULL THEN
        RAISE EXCEPTION 'a value of the drill is missing' USING ERRCODE = 'NM003';
    END IF;
    v_pupil := numora.roster_pupil(p_class, p_pupil);
    PERFORM numora.pupils_competition(p_competition, v_pupil, false);
    PERFORM numora.competition_joined(p_competition, v_pupil, p_token);
    IF NOT numora.submit_drill(p_id, p_class, p_pupil, p_started_at, p_range_title, p_mode,
                               p_amount, p_answered, p_correct, p_seconds, p_answers) THEN
        RETURN false;
    END IF;
    UPDATE numora.drills SET competition_id = p_competition WHERE id = p_id;
    -- The drill's answers, in the order answered, are its batches' answers numbered from 1:
    -- any a batch lost on the way (see submit_competition_answers) is filled in here.
    INSERT INTO numora.competition_answers
        (competition_id, pupil_id, seq, question, typed, is_right, seconds)
    SELECT p_competition, v_pupil, a.seq::integer, a.e ->> 'question', a.e ->> 'typed',
           (a.e ->> 'right')::boolean, (a.e ->> 'seconds')::numeric
    FROM jsonb_array_elements(p_answers) WITH ORDINALITY AS a(e, seq),
         numora.competitions c
    WHERE c.id = p_competition
      AND (c.mode <> 'count' OR a.seq <= c.amount)
      AND (c.mode <> 'timed' OR (a.e ->> 'seconds')::numeric <= c.amount + 1)
    ON CONFLICT DO NOTHING;
    RETURN true;
END
$$;

-- Starts a competition for a class and returns its id. p_bank_questions and p_bank_answers
-- are the self-made bank's rows (range 1 only; ignored for the others).
CREATE FUNCTION numora.start_competition(p_class text, p_range_number integer,
                                         p_range_title text, p_mode text, p_amount integer,
                                         p_bank_questions text[], p_bank_answers text[])
    RETURNS uuid
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_class integer;
    v_id uuid;
    v_bank boolean := p_range_number = 1;
BEGIN
    SELECT id INTO v_class FROM numora.classes WHERE name = p_class;
    IF v_class IS NULL THEN
        RAISE EXCEPTION 'no class "%" on the roster', p_class USING ERRCODE = 'NM001';
    END IF;
    IF p_range_number IS NULL OR p_range_number NOT BETWEEN 1 AND 12
       OR p_range_title IS NULL OR char_length(p_range_title) NOT BETWEEN 1 AND 100
       OR p_mode IS NULL OR p_mode NOT IN ('timed', 'count')
       OR p_amount IS NULL OR p_amount NOT BETWEEN 1 AND 100000 THEN
        RAISE EXCEPTION 'a setting of the competition is missing or out of range'
            USING ERRCODE = 'NM003';
    END IF;
    IF v_bank AND (p_bank_questions IS NULL OR p_bank_answers IS NULL
                   OR cardinality(p_bank_questions) = 0
                   OR cardinality(p_bank_questions) <> cardinality(p_bank_answers)
                   OR cardinality(p_bank_questions) > 100000
                   OR array_position(p_bank_questions, NULL) IS NOT NULL
                   OR array_position(p_bank_answers, NULL) IS NOT NULL
                   OR EXISTS (SELECT FROM unnest(p_bank_questions, p_bank_answers) b(q, a)
                              WHERE char_length(b.q) > 200 OR char_length(b.a) > 100)) THEN
        RAISE EXCEPTION 'the self-made bank is empty, uneven or too large'
            USING ERRCODE = 'NM003';
    END IF;

    -- A timed competition past its end time is over: close it, so it blocks no new one.
    UPDATE numora.competitions c SET ended_at = c.ends_at
    WHERE c.class_id = v_class AND c.ended_at IS NULL AND c.ends_at <= now();
    IF EXISTS (SELECT FROM numora.competitions
               WHERE class_id = v_class AND ended_at IS NULL) THEN
        RAISE EXCEPTION 'class "%" has a running competition', p_class USING ERRCODE = 'NM004';
    END IF;
    BEGIN
        INSERT INTO numora.competitions (class_id, range_number, range_title, mode, amount, seed,
                                         bank_questions, bank_answers, starts_at, ends_at)
        VALUES (v_class, p_range_number, p_range_title, p_mode, p_amount,
                floor(random() * 4294967296)::bigint,
                CASE WHEN v_bank THEN p_bank_questions END,
                CASE WHEN v_bank THEN p_bank_answers END,
                now() + interval '3 seconds',
                CASE WHEN p_mode = 'timed'
                     THEN now() + interval '3 seconds' + make_interval(secs => p_amount) END)
        RETURNING id INTO v_id;
    EXCEPTION WHEN unique_violation THEN
        -- another start for the class committed between the check and the insert
        RAISE EXCEPTION 'class "%" has a running competition', p_class USING ERRCODE = 'NM004';
    END;
    PERFORM pg_notify('numora_competition', p_class);
    RETURN v_id;
END
$$;

-- Ends a competition now (a timed one past its end time keeps that end); true when it was
-- still open.
CREATE FUNCTION numora.end_competition(p_id uuid) RETURNS boolean
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_class text;
BEGIN
    UPDATE numora.competitions c
    SET ended_at = least(now(), c.ends_at),
        cut_seconds = greatest(extract(epoch FROM least(now(), c.ends_at) - c.starts_at), 0)
    FROM numora.classes k
    WHERE c.id = p_id AND c.ended_at IS NULL AND k.id = c.class_id
    RETURNING k.name INTO v_class;
    IF v_class IS NULL THEN
        RETURN false;
    END IF;
    PERFORM pg_notify('numora_competition', v_class);
    RETURN true;
END
$$;

-- The competitions, newest first, for the consoles and a school's own reports.
CREATE VIEW numora.competition_list AS
SELECT c.id, k.name AS class, c.range_number, c.range_title, c.mode, c.amount, c.created_at,
       c.starts_at, c.ends_at, c.ended_at,
       c.ended_at IS NULL AND (c.ends_at IS NULL OR now() < c.ends_at) AS running
FROM numora.competitions c JOIN numora.classes k ON k.id = c.class_id;

-- The ranking of a competition: every pupil of the class's roster. Ranked by right answers,
-- then by the time of the last right one (fewer seconds first); equal pupils share a place,
-- pupils who never joined have none and come last. After the teacher's end, only answers
-- up to it count (cut_seconds). per_minute is over the time of the pupil's
-- last answer. status: 'not_joined', 'finished', 'drilling', 'dropped' (joined, not finished,
-- the competition running, nothing heard for 5 seconds; the programs send at least every
-- half second), 'unfinished' (the competition over before the pupil finished).
CREATE FUNCTION numora.competition_ranking(p_id uuid)
    RETURNS TABLE (place integer, pupil text, answered integer, correct integer,
                   percent numeric, per_minute numeric, seconds numeric, status text)
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
    WITH comp AS (
        SELECT c.*, numora.competition_running(c) AS running,
               -- an answer's time is a fraction of a second finer than the drill's seconds
               c.cut_seconds + 1 AS cut
        FROM numora.competitions c WHERE c.id = p_id
    ), figures AS (
        SELECT a.pupil_id,
               count(*)::integer AS answered,
               (count(*) FILTER (WHERE a.is_right))::integer AS correct,
               max(a.seconds) FILTER (WHERE a.is_right) AS right_seconds,
               max(a.seconds) AS seconds
        FROM numora.competition_answers a, comp
        WHERE a.competition_id = p_id AND (comp.cut IS NULL OR a.seconds <= comp.cut)
        GROUP BY a.pupil_id
    ), rows AS (
        SELECT p.name, j.pupil_id IS NOT NULL AS joined,
               coalesce(f.answered, 0) AS answered, coalesce(f.correct, 0) AS correct,
               f.right_seconds, f.seconds,
               CASE WHEN j.pupil_id IS NULL THEN 'not_joined'
                    WHEN j.finished THEN 'finished'
                    WHEN NOT comp.running THEN 'unfinished'
                    WHEN j.last_seen < now() - interval '5 seconds' THEN 'dropped'
                    ELSE 'drilling' END AS status
        FROM comp
        JOIN numora.pupils p ON p.class_id = comp.class_id
        LEFT JOIN numora.competition_joins j ON j.competition_id = comp.id AND j.pupil_id = p.id
        LEFT JOIN figures f ON f.pupil_id = p.id
    )
    SELECT CASE WHEN joined
                THEN (rank() OVER (PARTITION BY joined
                                   ORDER BY correct DESC, right_seconds ASC NULLS LAST))::integer
           END,
           name, answered, correct,
           CASE WHEN answered > 0 THEN round(correct * 100.0 / answered, 1) END,
           CASE WHEN seconds > 0 THEN round(answered * 60.0 / seconds, 1) END,
           seconds, status
    FROM rows
    ORDER BY NOT joined, correct DESC, right_seconds ASC NULLS LAST, name
$$;

REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA numora FROM PUBLIC;
GRANT EXECUTE ON FUNCTION numora.current_competition(text) TO numora_pupil, numora_teacher;
GRANT EXECUTE ON FUNCTION numora.join_competition(uuid, text, text, uuid) TO numora_pupil;
GRANT EXECUTE ON FUNCTION numora.submit_competition_answers(uuid, text, text, uuid, jsonb)
    TO numora_pupil;
GRANT EXECUTE ON FUNCTION numora.finish_competition(uuid, text, text, uuid) TO numora_pupil;
GRANT EXECUTE ON FUNCTION numora.submit_competition_drill(uuid, uuid, uuid, text, text, timestamptz,
                                                          text, text, integer, integer, integer,
                                                          integer, jsonb) TO numora_pupil;
GRANT EXECUTE ON FUNCTION numora.start_competition(text, integer, text, text, integer, text[],
                                                   text[]) TO numora_teacher;
GRANT EXECUTE ON FUNCTION numora.end_competition(uuid) TO numora_teacher;
GRANT EXECUTE ON FUNCTION numora.competition_ranking(uuid) TO numora_teacher;
GRANT SELECT ON numora.competition_list TO numora_teacher;
