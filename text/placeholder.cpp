// Keeps the text library non-empty until its first source lands; remove then.
