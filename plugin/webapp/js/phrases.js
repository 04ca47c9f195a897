// The player's answers speak in fixed phrases, some of them for scripts
// more than for people ("Song Loaded (Assuming Correct File Name)" is said
// before the file is even looked at). The app shows its own words for the
// ones it knows, and a phrase it does not know as the player said it.

const kFriendlyTexts = new Map([
  ['Song Loaded (Assuming Correct File Name)', 'Added'],
  ['Playlist Loaded (Assuming Correct File Name)', 'Playlist replaced'],
  ['File Name Does Not Exist or Unacceptable Permissions to Access',
   'No such file on the player, or it may not be read'],
  ['File Name and/or Type Parameters Missing or Invalid', 'Give the path of a song or a playlist'],
  ['Playlist Cleared', 'Playlist cleared'],
  ['Song Already in Block List', 'Already blocked'],
  ['Song removed from Block List', 'Unblocked'],
  ['Song was not in Block List', 'It was not blocked'],
  ['Song removed from Song Queue', 'Removed from the queue'],
  ['Song ID was not in Song Queue', 'It was no longer in the queue'],
  ['Song Position Outside of Playlist Range', 'That song is no longer in the playlist'],
  ['Position Parameter Missing or Invalid', 'That song is no longer in the playlist'],
  ['ID Parameter Missing or Invalid', 'That song is no longer in the list'],
  ['Request Command Is Disabled', 'The player has this turned off'],
  ['Request Command Is Invalid', 'The player cannot do this'],
  ['Log In Is Required Prior to Requests', 'Log in first'],
  ['User Name and Password Accepted', 'Logged in'],
  ['User Has Successfully Logged Out', 'Logged out'],
  ['User Cannot Log Out', 'Nobody is logged in from here'],
  ['Cross-Site Requests Are Refused', 'Refused: the request came from another site'],
]);

// The words shown for a phrase of the player.
function friendlyText(phrase) {
  if (phrase == null) return '';
  if (kFriendlyTexts.has(phrase)) return kFriendlyTexts.get(phrase);
  if (/^Song id \d+ removed from playlist$/.test(phrase)) return 'Removed from the playlist';
  return phrase;
}
