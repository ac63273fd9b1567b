// Keeps the cutscene library non-empty until its first source lands; remove then.
