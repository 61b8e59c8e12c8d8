#pragma once

// sky-events --nights N [--from YYYY-MM-DD] (--tz ZONE | --utc-offset ±HH:MM)
//            [--format text|csv|json] LAT LON
// The plan of N nights at a site, printed to standard output; status 0, or 2 with one line on
// standard error for bad arguments.
int run_night_plan(int argc, char **argv);

// Whether the command line asks for the plan of nights (an option starting with "--").
bool asks_for_night_plan(int argc, char **argv);
