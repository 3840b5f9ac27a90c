-- Roles, classes, pupils (the roster), drills and their answers.
--
-- numora-admin init runs each numbered file in one transaction, after it has made the schema
-- numora and numora.schema_version; by hand: psql -1 -v ON_ERROR_STOP=1 -f FILE.
-- Everything here is owned by numora_owner, a role nobody logs in as, so the SECURITY DEFINER
-- functions of the next files run with its rights and not with a superuser's.

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'numora_owner') THEN
        CREATE ROLE numora_owner NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'numora_teacher') THEN
        CREATE ROLE numora_teacher NOLOGIN;
    END IF;
    -- The pupils' computers log in as this role; its password is in their numora.conf, so it
    -- may call the checking functions and nothing else.
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'numora_pupil') THEN
        CREATE ROLE numora_pupil LOGIN;
    END IF;
END
$$;

ALTER SCHEMA numora OWNER TO numora_owner;
REVOKE ALL ON SCHEMA numora FROM PUBLIC;
GRANT USAGE ON SCHEMA numora TO numora_teacher, numora_pupil;

SET LOCAL ROLE numora_owner;

-- The pupil-name rule of the program: 1 to 16 characters, no blank at either end, no "/",
-- "\" or control character, not starting with "." (a pupil is also a folder on the computers).
CREATE FUNCTION numora.is_pupil_name(name text) RETURNS boolean
    LANGUAGE sql IMMUTABLE STRICT
    RETURN char_length(name) BETWEEN 1 AND 16
        AND name !~ '^[[:space:]]|[[:space:]]$'
        AND name !~ '[/\\[:cntrl:]]'
        AND left(name, 1) <> '.';

CREATE FUNCTION numora.is_class_name(name text) RETURNS boolean
    LANGUAGE sql IMMUTABLE STRICT
    RETURN char_length(name) BETWEEN 1 AND 32
        AND name !~ '^[[:space:]]|[[:space:]]$'
        AND name !~ '[[:cntrl:]]';

CREATE TABLE numora.classes (
    id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    name text NOT NULL UNIQUE CHECK (numora.is_class_name(name))
);

CREATE TABLE numora.pupils (
    id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    class_id integer NOT NULL REFERENCES numora.classes,
    name text NOT NULL CHECK (numora.is_pupil_name(name)),
    UNIQUE (class_id, name),
    -- lets a drill name its pupil and class together, so the two always agree
    UNIQUE (id, class_id)
);

CREATE TABLE numora.drills (
    id uuid PRIMARY KEY,  -- made by the pupil's program at log-in: a retried submission is one row
    class_id integer NOT NULL,
    pupil_id integer NOT NULL,
    started_at timestamptz NOT NULL,
    range_title text NOT NULL,
    mode text NOT NULL CHECK (mode IN ('timed', 'count')),
    amount integer NOT NULL CHECK (amount >= 0),
    answered integer NOT NULL CHECK (answered >= 0),
    correct integer NOT NULL CHECK (correct BETWEEN 0 AND answered),
    seconds integer NOT NULL CHECK (seconds >= 0),
    competition_id bigint,  -- the competition the drill belonged to; its table comes later
    received_at timestamptz NOT NULL DEFAULT now(),
    FOREIGN KEY (pupil_id, class_id) REFERENCES numora.pupils (id, class_id)
);
CREATE INDEX drills_class_started ON numora.drills (class_id, started_at);
CREATE INDEX drills_pupil_started ON numora.drills (pupil_id, started_at);

CREATE TABLE numora.answers (
    drill_id uuid NOT NULL REFERENCES numora.drills ON DELETE CASCADE,
    seq integer NOT NULL CHECK (seq >= 1),
    question text NOT NULL,
    typed text NOT NULL,
    is_right boolean NOT NULL,
    seconds numeric(9, 3) NOT NULL CHECK (seconds >= 0),  -- since the drill's start
    PRIMARY KEY (drill_id, seq)
);
