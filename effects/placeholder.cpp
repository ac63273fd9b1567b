// Keeps the effects library non-empty until its first source lands; remove then.
